// The image-folder menu "目录": the three most recently chosen image
// folders and "选择其它...".  The chosen folder becomes the current image
// folder ("Filepath"), in which the image commands look up their tiles, and
// is shown in the toolbar's caption.  The recent list lives in the settings
// ("Filepath1".."Filepath3") and in the captions of the three items.
#pragma once

namespace dravik::shell {

class FCK;

// Recent folder k (1..3) chosen: it becomes the image folder as its item
// shows it; the list does not change.  A blank item changes nothing (it
// would leave the image folder unset for the next start).
void FCK_GetfoldernameAt_Click(FCK& host, int k);

// "选择其它...": a folder from the folder browser becomes the image folder;
// a folder not yet in the list goes to its head and the oldest drops out.
void FCK_GetfoldernameAt4_Click(FCK& host);

}  // namespace dravik::shell
