// Every entity class of the drawing database.
#pragma once

#include "cad/entity.h"
#include "cad/entity_circle.h"
#include "cad/entity_hatch.h"
#include "cad/entity_image.h"
#include "cad/entity_insert.h"
#include "cad/entity_line.h"
#include "cad/entity_lwpolyline.h"
#include "cad/entity_point.h"
#include "cad/entity_polyline.h"
#include "cad/entity_region.h"
#include "cad/entity_solid.h"
#include "cad/entity_text.h"
