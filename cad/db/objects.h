// Helpers for the OBJECTS section kept as raw tags: dictionaries and the
// objects the database creates itself (layouts, image reactors).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cad/db/tables.h"

namespace dravik::cad {

/// (name, handle) entries of a DICTIONARY object (3/350 or 3/360 pairs).
std::vector<std::pair<std::string, Handle>> dictionaryEntries(const DxfObject& dict);
/// Adds or replaces an entry (hard owner 350).
void dictionarySet(DxfObject& dict, std::string_view name, Handle h);
bool dictionaryRemove(DxfObject& dict, std::string_view name);
/// Replaces all entries.
void dictionaryAssign(DxfObject& dict, const std::vector<std::pair<std::string, Handle>>& entries);
/// A new, empty DICTIONARY.
DxfObject makeDictionary(Handle h, Handle owner, bool hardOwner = true);
/// A LAYOUT object for a model or paper space block record.
DxfObject makeLayout(Handle h, Handle owner, std::string_view name, Handle blockRecord, int tabOrder, bool model);
/// An IMAGEDEF_REACTOR for an IMAGE entity.
DxfObject makeImageDefReactor(Handle h, Handle image);

}  // namespace dravik::cad
