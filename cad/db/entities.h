// Every entity class of the drawing database.
#pragma once

#include "cad/db/entity.h"
#include "cad/db/entity_circle.h"
#include "cad/db/entity_hatch.h"
#include "cad/db/entity_image.h"
#include "cad/db/entity_insert.h"
#include "cad/db/entity_line.h"
#include "cad/db/entity_lwpolyline.h"
#include "cad/db/entity_point.h"
#include "cad/db/entity_polyline.h"
#include "cad/db/entity_region.h"
#include "cad/db/entity_solid.h"
#include "cad/db/entity_text.h"
