// What the drawing tools share beyond the shell's command steps: their
// connect forms, and the files the commands test for on the user's drives.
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
inline constexpr host::ConnectForm kConnect = shell::kFullConnect;
inline constexpr host::ConnectForm kConnectNotVisible = shell::kNoVisibleConnect;

using shell::ActiveDocument;
using shell::AddFlagLine;
using shell::BringToolbarForward;
using shell::ConnectedDocument;
using shell::CountOf;
using shell::FilediaGuard;
using shell::Items;
using shell::PickedLayer;
using shell::PickEntity;
using shell::PickPoint;
using shell::Prompt;
using shell::SelectAllSet;
using shell::SelectLayer;
using shell::SelectOnScreenSet;
using shell::Send;
using shell::WriteReport;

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

}  // namespace dravik::drawing_tools
