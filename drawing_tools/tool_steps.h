// Steps the drawing tools share: the active drawing after the connect step,
// fresh named sets filled from the whole drawing or on screen, prompts on
// the command line, command strings sent with file dialogs switched off,
// and the files the commands test for on the user's drives.
//
// Every step here skips what fails (the commands' convention): a step that
// cannot be done gives an empty result and shows nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/command_steps.h"
#include "shell/host/automation.h"
#include "shell/host/connect.h"

namespace dravik::drawing_tools {

// The connect forms of the tools: the image tools and a few others only
// bring the CAD to the front and maximise it.
inline constexpr host::ConnectForm kConnect{};
inline constexpr host::ConnectForm kConnectNotVisible{true, false, true, true};

// The active drawing of AcadApp; nullptr when no CAD is connected or no
// drawing is open.
using shell::ActiveDocument;

// The connect step at the head of a command, then the active drawing.
// nullptr ends the command: no CAD runs (the connect step has shown its
// box), or no drawing is open.
host::DocumentPtr ConnectedDocument(const host::ConnectForm& form = kConnect);

// The entities of a set in its order; an item that cannot be read is left
// out.
using shell::Items;

// Recreates the named set and fills it with every entity of the drawing
// that passes the filter (selection mode "all").  The set stays in the
// drawing; nullptr when it could not be made.  A failing selection leaves
// the set empty.
host::SelectionSetPtr SelectAll(const std::string& setName, const host::SelectionFilter& filter);

// Recreates the named set and lets the user select on screen with the
// filter; Esc or a failing step leaves it empty.
host::SelectionSetPtr SelectOnScreen(const std::string& setName, const host::SelectionFilter& filter = {});

// Number of entities of a set; 0 for no set or a failing count.
int CountOf(const host::SelectionSetPtr& set);

// Writes to the CAD's command line; skipped when it fails.
void Prompt(const host::DocumentPtr& doc, std::string_view text);

// Sends a command string; skipped when it fails.
void Send(const host::DocumentPtr& doc, std::string_view text);

// An entity picked at a prompt; nullptr when the pick is cancelled, empty or
// fails.
host::EntityPtr PickEntity(const host::DocumentPtr& doc, const std::string& prompt);

// The layer of an entity the user picks; nothing when the pick is
// cancelled, empty or fails.
std::optional<std::string> PickedLayer(const host::DocumentPtr& doc, const std::string& prompt);

// Recreates the named set with every entity of the drawing on the layer
// (the name matches only itself, never as a pattern).
host::SelectionSetPtr SelectLayer(const std::string& setName, const std::string& layer);

// A point asked for at a prompt; nothing when cancelled, empty or failing.
std::optional<host::Point3> PickPoint(const host::DocumentPtr& doc, const std::string& prompt);

// FilediaGuard: "filedia" is 0 while the guard lives and 1 afterwards, on
// every path out of the command, so that command strings ask for file
// names on the command line and open no dialog.
class FilediaGuard {
 public:
  explicit FilediaGuard(host::DocumentPtr doc);
  ~FilediaGuard();
  FilediaGuard(const FilediaGuard&) = delete;
  FilediaGuard& operator=(const FilediaGuard&) = delete;

 private:
  host::DocumentPtr doc_;
};

// Whether a file or folder exists at a Windows path of the user's drives.
bool PathExists(const std::string& windowsPath);

// The last write time of a file at a Windows path; nothing when it does
// not exist.  Commands compare it before and after a command string to
// learn whether the CAD wrote the file.
std::optional<std::filesystem::file_time_type> FileWriteTime(const std::string& windowsPath);
// Whether the file exists now and was written since `before`.
bool WrittenSince(const std::string& windowsPath, const std::optional<std::filesystem::file_time_type>& before);

// An exploded insert of a drawing file as one answer: "*" and the path,
// the whole answer put in double quotes when the path holds a blank (the
// command line ends an answer at a blank).  nullopt for a path that cannot
// be one answer.
std::optional<std::string> ExplodedFileAnswer(std::string_view path);

// Brings the toolbar to the front by its caption; skipped when it fails.
void ActivateToolbar();

}  // namespace dravik::drawing_tools
