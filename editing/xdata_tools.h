// Extended-data tools: an entity's group codes and extended data shown on
// the command line or exported to the report file, feature codes written
// and extended data copied from entity to entity.
#pragma once

#include <string>
#include <vector>

#include "shell/host/automation.h"

namespace dravik::editing {

// "获取组码": the CAD lists the group codes of an entity the user picks.
void ShowGroupCodes();
// "显示扩展属性": the extended data of one picked entity on the command line.
void ShowExtendedData();
// "输出扩展属性": the extended data of selected entities into the report file.
void ExportExtendedData();
// "属性配赋": selected entities get a typed feature code, or the extended
// data, colour and layer of a template entity.
void AssignAttributes();
// "属性刷[CAD]": a target entity gets the extended data and colour of a
// source entity.
void BrushAttributes();

// The command-line lines of "显示扩展属性", one per item with one running
// index across all applications: " 0  1001->SOUTH".  A point value is
// written as x,y,z.
std::vector<std::string> ExtendedDataListing(const host::XDataArrays& data);
// One report line of "输出扩展属性": handle, ",", then "i|,value," per item
// (points left out, their index with them).
std::string ExtendedDataReportLine(const std::string& handle, const host::XDataArrays& data);
// The one record that gives an entity its new data: the applications it
// holds now, except "ACAD" and those the new data names, cleared (a 1001
// item alone each), then the new data.  Written in one step, so the entity
// never stands without its old data and without the new.
host::XDataArrays ReplacementRecord(const host::XDataArrays& current, const host::XDataArrays& fresh);

}  // namespace dravik::editing
