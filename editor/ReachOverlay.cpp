/*
 * Translates a map's block bytes into a solver state, asks the solver which cells the player can
 * reach, and lists the open cells it cannot. The painter then shades and hatches those cells in
 * the map view.
 */
#include "ReachOverlay.h"

#include <QBrush>
#include <QPainter>

#include "Blocks.h"
#include "Solver.h"

std::vector<TCell> UnreachableCells(const TMapCells& cells) {
    TMapState state;
    bool player = false;
    // Columns are the outer loop, so the first player found is the leftmost one, topmost within
    // its column; any later player cells are kept only as codes.
    for (int x = 0; x < MapColumns; x++)
        for (int y = 0; y < MapRows; y++) {
            const uint8_t block = cells.Get(x, y);
            // A byte of no known block counts as passable, like blank.
            const uint8_t code = block < BlockCount ? BlockCodes[block] : Cell::Blank;
            state.SetCode(x, y, code);
            if (code == Cell::Player && !player) {
                player = true;
                state.PlayerX = x;
                state.PlayerY = y;
            }
        }
    // Fills the row just below the map with steel in the solver's state.
    for (int x = 0; x < MAP_COLUMNS; x++) state.SetCode(x, MAP_ROWS, Cell::Steel);
    std::vector<TCell> out;
    if (!player) return out;
    const TReachableCells reach = ReachableCells(state);
    for (int y = 0; y < MapRows; y++)
        for (int x = 0; x < MapColumns; x++) {
            const uint8_t c = state.Code(x, y);
            // Solid cells are left out, since a player never stands there anyway.
            if (!reach.Cells[y][x] && c != Cell::Steel && c != Cell::Brick && c != Cell::Plasma) out.push_back({x, y});
        }
    return out;
}

void PaintUnreachable(QPainter& p, const std::vector<TCell>& cells) {
    const QBrush shade(QColor(90, 0, 0, 120));
    const QBrush hatch(QColor(255, 80, 60, 200), Qt::BDiagPattern);
    for (const TCell& c : cells) {
        const QRect r(c.X * 32, c.Y * 32, 32, 32);
        // Dark shading goes first and the diagonal hatch over it, so marked cells stand out on
        // light and dark blocks alike.
        p.fillRect(r, shade);
        p.fillRect(r, hatch);
    }
}
