// The toolbar's pictures, drawn by the program: one 32 x 32 icon per picture
// button that shows what the button does, the background with its grey
// title band, and the publisher's logo of the lower panel.
#pragma once

#include <QPixmap>
#include <QString>

namespace dravik::shell {

// The icon of a toolbar picture button by its control name ("Picture1" ...
// "Picture20"); Picture13 has two states (folded shows the unfold arrow).
// A null pixmap for an unknown name.
QPixmap ToolbarIcon(const QString& controlName, bool unfolded = false);

// The window background for a toolbar of the given pixel size: white, with
// a grey band of titleBandHeight pixels across the top and the emblem at
// its left end.
QPixmap ToolbarBackground(int width, int height, int titleBandHeight);

// The 50 x 32 logo of the lower panel.
QPixmap PublisherLogo();

}  // namespace dravik::shell
