// The map view's overlay of the cells the player can never reach from its
// start place (View > Show unreachable cells): open cells that steel, or
// brick and plasma on a map without barrels, or one-way tunnels cut off.
#pragma once

#include <vector>

#include "PackDocument.h"

class QPainter;

// The open cells (neither steel, brick nor plasma) of a map that the player
// can never stand on, by the solver's reckoning; none for a map without a
// player start (the first one counts, column by column, as in play).
std::vector<TCell> UnreachableCells(const TMapCells& cells);

// Marks the cells on a painter scaled to 32 pixels a cell.
void PaintUnreachable(QPainter& painter, const std::vector<TCell>& cells);
