#include "Layout.h"

#include <cstdlib>

namespace {

constexpr int X0 = 1, X1 = BoardColumns - 2;  // the playfield inside the border
constexpr int Y0 = 1, Y1 = BoardRows - 2;

const char* const MechanismList[] = {"boulders", "balloons", "barrels", "tunnels", "pushing"};

bool Inside(int x, int y) { return x >= X0 && x <= X1 && y >= Y0 && y <= Y1; }

char At(const TBoard& b, int x, int y) {
    if (x < 0 || x >= BoardColumns || y < 0 || y >= BoardRows) return '%';
    return b[static_cast<size_t>(y)][static_cast<size_t>(x)];
}

void Put(TBoard& b, int x, int y, char c) {
    if (Inside(x, y)) b[static_cast<size_t>(y)][static_cast<size_t>(x)] = c;
}

bool IsObject(char c) { return c == '@' || c == '$' || c == '&' || c == '0'; }
bool IsFixed(char c) { return c == '*' || c == '!'; }

// A random inside cell holding c, found by a bounded number of draws; false when none turned up.
bool FindCell(const TBoard& b, TGenRandom& r, char c, int& x, int& y, int tries = 200) {
    for (int i = 0; i < tries; i++) {
        x = r.Between(X0, X1);
        y = r.Between(Y0, Y1);
        if (At(b, x, y) == c) return true;
    }
    return false;
}

// Whether column x is a steel divide (steel and tunnels nearly all the way
// down): digging through it would open a way back past its tunnels.
bool InDivide(const TBoard& b, int x, int y) {
    if (At(b, x, y) != '%') return false;
    int n = 0;
    for (int yy = Y0; yy <= Y1; yy++) n += At(b, x, yy) == '%' || At(b, x, yy) == '<' || At(b, x, yy) == '>';
    return n >= Y1 - Y0;
}

bool Diggable(const TBoard& b, int x, int y) {
    const char c = At(b, x, y);
    return !IsFixed(c) && c != '>' && c != '<' && !InDivide(b, x, y);
}

// A ledge across the board at row y with a few gaps (shafts down to the floor below).
void LayLedge(TBoard& b, TGenRandom& r, int y, char wall) {
    for (int x = X0; x <= X1; x++) Put(b, x, y, wall);
    int gaps = r.Between(1, 3);
    for (int g = 0; g < gaps; g++) {
        int x = r.Between(X0, X1);
        Put(b, x, y, r.Chance(60) ? '.' : ' ');
    }
}

// A steel divide from top to bottom at column x, crossed by one-way tunnels
// that lead the way given ('>' east, '<' west), or either way when way is 0.
void LayDivide(TBoard& b, TGenRandom& r, int x, char way = 0) {
    for (int y = Y0; y <= Y1; y++) Put(b, x, y, '%');
    int crossings = r.Between(2, 3);
    for (int i = 0; i < crossings; i++) {
        int y = r.Between(Y0, Y1);
        for (int tries = 0; tries < 20 && At(b, x, y) != '%'; tries++) y = r.Between(Y0, Y1);
        // a divide crossed either way has a crossing each way
        Put(b, x, y, way ? way : i == 0 ? '>' : i == 1 ? '<' : r.Chance(50) ? '>' : '<');
        // the cells beside a crossing are walkable ground
        if (At(b, x - 1, y) == '%') Put(b, x - 1, y, '.');
        if (At(b, x + 1, y) == '%') Put(b, x + 1, y, '.');
    }
}

void DigRoom(TBoard& b, TGenRandom& r) {
    int w = r.Between(2, 4), h = r.Between(1, 2);
    int x = r.Between(X0, X1 - w + 1), y = r.Between(Y0, Y1 - h + 1);
    for (int yy = y; yy < y + h; yy++)
        for (int xx = x; xx < x + w; xx++)
            if (Diggable(b, xx, yy)) Put(b, xx, yy, ' ');
}

void DigShaft(TBoard& b, TGenRandom& r) {
    int x = r.Between(X0, X1), y = r.Between(Y0, Y1 - 2), h = r.Between(2, 5);
    for (int yy = y; yy < y + h && yy <= Y1; yy++)
        if (Diggable(b, x, yy)) Put(b, x, yy, ' ');
}

// A boulder in sand over a passage: digging under it lets it fall.
void PlaceStoneOverPassage(TBoard& b, TGenRandom& r) {
    for (int i = 0; i < 100; i++) {
        int x = r.Between(X0, X1), y = r.Between(Y0, Y1 - 1);
        if (At(b, x, y) != '.') continue;
        char below = At(b, x, y + 1);
        if (below == '.' && (At(b, x, y + 2) == ' ' || r.Chance(30))) {
            Put(b, x, y, '@');
            return;
        }
    }
}

// A boulder standing on firm ground beside an open cell, to be pushed.
void PlacePushStone(TBoard& b, TGenRandom& r) {
    for (int i = 0; i < 100; i++) {
        int x = r.Between(X0 + 1, X1 - 1), y = r.Between(Y0, Y1);
        if (At(b, x, y) != ' ' && At(b, x, y) != '.') continue;
        char below = At(b, x, y + 1);
        if (below != '%' && below != '.' && below != '=') continue;
        if (At(b, x - 1, y) == ' ' || At(b, x + 1, y) == ' ' || r.Chance(40)) {
            Put(b, x, y, r.Chance(80) ? '@' : '&');
            return;
        }
    }
}

// A balloon under sand at the foot of a shaft (dig the sand and it rises).
void PlaceBalloon(TBoard& b, TGenRandom& r) {
    for (int i = 0; i < 100; i++) {
        int x = r.Between(X0, X1), y = r.Between(Y0 + 2, Y1);
        char c = At(b, x, y);
        if (c != '.' && c != ' ') continue;
        if (At(b, x, y - 1) == '.' || At(b, x, y - 1) == '%' || At(b, x, y - 1) == '#') {
            Put(b, x, y, '0');
            // a load on it now and then: a boulder or a barrel riding up
            if (r.Chance(30) && At(b, x, y - 1) == '.') Put(b, x, y - 1, r.Chance(50) ? '@' : '$');
            return;
        }
    }
}

// A diamond walled in brick with a barrel nearby that can blast it open.
void PlaceBrickPocket(TBoard& b, TGenRandom& r) {
    for (int i = 0; i < 100; i++) {
        int x = r.Between(X0 + 1, X1 - 1), y = r.Between(Y0 + 1, Y1 - 1);
        if (At(b, x, y) != '.' && At(b, x, y) != ' ') continue;
        Put(b, x, y, '$');
        const int dx[] = {-1, 1, 0};
        const int dy[] = {0, 0, -1};
        for (int k = 0; k < 3; k++)
            if (Diggable(b, x + dx[k], y + dy[k])) Put(b, x + dx[k], y + dy[k], '#');
        // the barrel two cells to one side, resting on sand
        int side = r.Chance(50) ? -2 : 2;
        if (!IsFixed(At(b, x + side, y)) && At(b, x + side, y + 1) == '.') Put(b, x + side, y, '&');
        return;
    }
}

void PlaceDiamond(TBoard& b, TGenRandom& r) {
    for (int i = 0; i < 100; i++) {
        int x = r.Between(X0, X1), y = r.Between(Y0, Y1);
        char c = At(b, x, y);
        if (c == '.' || c == ' ') {
            Put(b, x, y, '$');
            return;
        }
    }
}

void PlaceObjects(TBoard& b, TGenRandom& r, unsigned mech) {
    if (mech & MechBoulders)
        for (int i = r.Between(2, 5); i > 0; i--) PlaceStoneOverPassage(b, r);
    if (mech & MechPushing)
        for (int i = r.Between(1, 3); i > 0; i--) PlacePushStone(b, r);
    if (mech & MechBalloons)
        for (int i = r.Between(1, 3); i > 0; i--) PlaceBalloon(b, r);
    if (mech & MechBarrels)
        for (int i = r.Between(1, 2); i > 0; i--) PlaceBrickPocket(b, r);
    int diamonds = r.Between(4, 7) - CountOf(b, '$');
    for (int i = 0; i < diamonds; i++) PlaceDiamond(b, r);
}

// The player between columns left and right, the exit as far from it as the
// draws find between exitLeft and exitRight.
void PlacePlayerAndExit(TBoard& b, TGenRandom& r, int left = X0, int right = X1, int exitLeft = X0,
                        int exitRight = X1) {
    int px = 0, py = 0;
    for (int i = 0; i < 200; i++) {
        px = r.Between(left, right);
        py = r.Between(Y0, Y1);
        if (At(b, px, py) == '.' || At(b, px, py) == ' ') break;
    }
    Put(b, px, py, '*');
    int best = -1, ex = exitRight, ey = Y1;
    for (int i = 0; i < 40; i++) {
        int x = r.Between(exitLeft, exitRight), y = r.Between(Y0, Y1);
        char c = At(b, x, y);
        if (c != '.' && c != ' ') continue;
        int d = std::abs(x - px) + std::abs(y - py);
        if (d > best) best = d, ex = x, ey = y;
    }
    Put(b, ex, ey, '!');
}

}  // namespace

uint64_t TGenRandom::Next() {
    uint64_t z = (State += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int TGenRandom::Below(int n) {
    if (n < 1) return 0;
    return static_cast<int>(Next() % static_cast<uint64_t>(n));
}

bool ParseMechanisms(const std::string& text, unsigned& mechanisms) {
    mechanisms = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string name = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        bool known = false;
        for (unsigned i = 0; i < 5; i++)
            if (name == MechanismList[i]) {
                mechanisms |= 1u << i;
                known = true;
            }
        if (!known) return false;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return mechanisms != 0;
}

std::string MechanismNames(unsigned mechanisms) {
    std::string out;
    for (unsigned i = 0; i < 5; i++)
        if (mechanisms & (1u << i)) {
            if (!out.empty()) out += ',';
            out += MechanismList[i];
        }
    return out;
}

TBoard BuildBoard(TGenRandom& r, unsigned mech) {
    TBoard b(BoardRows, std::string(BoardColumns, '%'));
    for (int y = Y0; y <= Y1; y++)
        for (int x = X0; x <= X1; x++) Put(b, x, y, '.');
    // Floors: one or two ledges of brick or steel with gaps.
    int ledges = r.Between(1, 2);
    int firstRow = ledges == 1 ? r.Between(4, 7) : r.Between(3, 4);
    for (int i = 0; i < ledges; i++) LayLedge(b, r, firstRow + i * r.Between(3, 4), r.Chance(50) ? '#' : '%');
    // Tunnel rows: a steel divide (or two) crossed by one-way tunnels. Mostly
    // every crossing leads the same way, so that the side left behind must be
    // finished first: the player starts on the first side and the exit is on
    // the last.
    char way = 0;
    int first = X1 + 1, last = X0 - 1;
    if ((mech & MechTunnels) != 0) {
        way = r.Chance(85) ? (r.Chance(50) ? '>' : '<') : 0;
        if (r.Chance(35)) {
            first = r.Between(5, 7);
            last = r.Between(12, 14);
            LayDivide(b, r, first, way);
            LayDivide(b, r, last, way);
        } else {
            first = last = r.Between(6, 13);
            LayDivide(b, r, first, way);
        }
    }
    for (int i = r.Between(2, 4); i > 0; i--) DigRoom(b, r);
    for (int i = r.Between(1, 3); i > 0; i--) DigShaft(b, r);
    PlaceObjects(b, r, mech);
    if (way == '>')
        PlacePlayerAndExit(b, r, X0, first - 1, last + 1, X1);
    else if (way == '<')
        PlacePlayerAndExit(b, r, last + 1, X1, X0, first - 1);
    else
        PlacePlayerAndExit(b, r);
    return b;
}

void MutateBoard(TBoard& b, TGenRandom& r, unsigned mech) {
    int kind = r.Below(7);
    int x = 0, y = 0;
    switch (kind) {
    case 0: {  // move an object
        const char objects[] = {'@', '$', '&', '0'};
        char c = objects[r.Below(4)];
        int tx = 0, ty = 0;
        if (FindCell(b, r, c, x, y) && FindCell(b, r, '.', tx, ty)) {
            Put(b, x, y, '.');
            Put(b, tx, ty, c);
        }
        break;
    }
    case 1:  // add an object of the map's kinds
        if ((mech & MechBoulders) && r.Chance(50))
            PlaceStoneOverPassage(b, r);
        else if ((mech & MechBalloons) && r.Chance(50))
            PlaceBalloon(b, r);
        else if ((mech & MechPushing) && r.Chance(50))
            PlacePushStone(b, r);
        else if ((mech & MechBarrels) && r.Chance(30))
            PlaceBrickPocket(b, r);
        else
            PlaceDiamond(b, r);
        break;
    case 2: {  // take one away (a diamond only while three stay)
        for (int i = 0; i < 50; i++) {
            x = r.Between(X0, X1);
            y = r.Between(Y0, Y1);
            char c = At(b, x, y);
            if (!IsObject(c)) continue;
            if (c == '$' && CountOf(b, '$') <= 3) continue;
            Put(b, x, y, r.Chance(50) ? '.' : ' ');
            break;
        }
        break;
    }
    case 3: {  // a cell of the ground
        const char ground[] = {'.', ' ', '#', '%', '.'};
        for (int i = 0; i < 50; i++) {
            x = r.Between(X0, X1);
            y = r.Between(Y0, Y1);
            char c = At(b, x, y);
            if (c == '.' || c == ' ' || c == '#' || (c == '%' && !InDivide(b, x, y))) {
                Put(b, x, y, ground[r.Below(5)]);
                break;
            }
        }
        break;
    }
    case 4:
        DigRoom(b, r);
        break;
    case 5: {  // a short ledge
        x = r.Between(X0, X1 - 3);
        y = r.Between(Y0 + 1, Y1);
        int w = r.Between(2, 5);
        char wall = r.Chance(50) ? '#' : '%';
        for (int xx = x; xx < x + w && xx <= X1; xx++)
            if (Diggable(b, xx, y) && !IsObject(At(b, xx, y))) Put(b, xx, y, wall);
        break;
    }
    default: {  // fill a blank cell with sand again
        if (FindCell(b, r, ' ', x, y)) Put(b, x, y, '.');
        break;
    }
    }
}

void MutateNear(TBoard& b, TGenRandom& r, unsigned mech, int px, int py) {
    for (int attempt = 0; attempt < 16; attempt++) {
        const int x = px + r.Between(-2, 2), y = py + r.Between(-2, 2);
        const char c = At(b, x, y);
        if (!Inside(x, y) || !Diggable(b, x, y)) continue;
        if (c == '$' && CountOf(b, '$') <= 3) continue;
        const char above = At(b, x, y - 1), below = At(b, x, y + 1);
        const bool heldAbove = above == '.' || above == '#' || above == '%';
        const bool restsOn = below != ' ';
        switch (r.Below(9)) {
        case 0:  // a stone over the way, resting on what is under it
        case 1:
            if (!(mech & MechBoulders) || !restsOn) continue;
            Put(b, x, y, '@');
            return;
        case 2:  // a hollow: something can fall or roll into it
            Put(b, x, y, ' ');
            return;
        case 3:
            Put(b, x, y, '.');
            return;
        case 4:
            Put(b, x, y, '#');
            return;
        case 5:
            if (!restsOn) continue;
            Put(b, x, y, '$');
            return;
        case 6:  // a balloon held down by what is over it
            if (!(mech & MechBalloons) || !heldAbove) continue;
            Put(b, x, y, '0');
            return;
        case 7:  // a barrel on sand or on a balloon, where it does not go off
            if (!(mech & MechBarrels) || (below != '.' && below != '0')) continue;
            Put(b, x, y, '&');
            return;
        default:  // a stone in the way, to be pushed aside
            if (!(mech & MechPushing) || !restsOn || (At(b, x - 1, y) != ' ' && At(b, x + 1, y) != ' ')) continue;
            Put(b, x, y, '@');
            return;
        }
    }
}

int OpenCells(const TBoard& b) {
    int n = 0;
    for (const auto& row : b)
        for (char c : row) n += c != '%';
    return n;
}

int CountOf(const TBoard& b, char c) {
    int n = 0;
    for (const auto& row : b)
        for (char d : row) n += d == c;
    return n;
}

unsigned MechanismsOnBoard(const TBoard& b) {
    unsigned m = 0;
    if (CountOf(b, '@')) m |= MechBoulders;
    if (CountOf(b, '0')) m |= MechBalloons;
    if (CountOf(b, '&')) m |= MechBarrels;
    if (CountOf(b, '<') || CountOf(b, '>')) m |= MechTunnels;
    return m;
}
