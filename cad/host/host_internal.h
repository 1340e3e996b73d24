// Shared pieces of the automation layer of our CAD (not for commands).
#pragma once

#include <memory>
#include <string>

#include "cad/db/doc_state.h"
#include "platform/services.h"
#include "shell/host/automation.h"
#include "shell/host/error.h"

namespace dravik::cad {

inline Point3 ToDb(const host::Point3& p) { return {p.x, p.y, p.z}; }
inline host::Point3 ToHost(const Point3& p) { return {p.x, p.y, p.z}; }
inline host::Point3 ToHost(const Point2& p) { return {p.x, p.y, 0}; }

// The document state behind a weak reference, or the failure of an object
// whose drawing has closed or whose CAD has ended (host_session.cpp).
DocStatePtr Lock(const std::weak_ptr<DocState>& weak);
// The same checks without taking a hold of the drawing, for a call that
// cannot close it: `state` is what `weak` pointed to when the object was
// made.  A hold costs two atomic operations, and an object's calls (its
// layer, its area, its name) come by the dozen for every entity a
// command looks at.
DocState& Look(const std::weak_ptr<DocState>& weak, DocState* state);

// The file name of a path in either the Windows or this machine's form.
inline std::string BaseName(const std::string& path) {
  std::size_t cut = path.find_last_of("/\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A file named the way commands name files ("d:\\TempDwg.dwg") on this
// machine; a path is taken as it is when no platform services run.
inline std::string NativeFile(const std::string& path) {
  return platform::HasCurrent() ? platform::NativePath(path).string() : path;
}

// The failure of a member the entity's kind lacks (host_entity.cpp).
[[noreturn]] void NotSupported(const Entity& e, const char* member);

host::BlockPtr MakeBlock(const DocStatePtr& state, const std::string& blockName);
host::SelectionSetPtr MakeSelectionSet(const DocStatePtr& state, const std::shared_ptr<DocState::SetData>& data);
std::unique_ptr<host::Utility> MakeUtility(const std::weak_ptr<DocState>& state);

// Records which entities a selection call found as the "previous" set.
void RememberSelection(DocState& state, const std::vector<Handle>& handles);

}  // namespace dravik::cad
