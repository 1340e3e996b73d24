// The members of the automation layer's entity objects that read and change
// the vertices of polylines (their coordinates, bulges, widths, closing
// and elevation) and the coordinates of points and solids.  Each takes the
// entity EntityImpl (host_entity.cpp) checked and, for a change, noted for
// UNDO; a kind that lacks the member fails with kNotSupported.
#pragma once

#include <vector>

#include "cad/db/entity.h"
#include "shell/host/automation.h"

namespace dravik::cad::hostpoly {

std::vector<double> Coordinates(const Entity& e);
void SetCoordinates(Entity& e, const std::vector<double>& c);
host::Point3 Coordinate(const Entity& e, int i);
void SetCoordinate(Entity& e, int i, const host::Point3& p);
void AddVertex(Entity& e, int i, const host::Point3& p);
double GetBulge(const Entity& e, int i);
std::vector<double> Bulges(const Entity& e);
void SetBulge(Entity& e, int i, double b);
void GetWidth(const Entity& e, int i, double& sw, double& ew);
void SetWidth(Entity& e, int i, double sw, double ew);
bool Closed(const Entity& e);
void SetClosed(Entity& e, bool c);
double ConstantWidth(const Entity& e);
void SetConstantWidth(Entity& e, double w);
double Elevation(const Entity& e);
void SetElevation(Entity& e, double z);

}  // namespace dravik::cad::hostpoly
