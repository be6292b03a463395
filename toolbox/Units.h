// Explicit start-up and shut-down of a program's units: each unit writes its
// "uses" entry and creates its globals in the listed order; EndAll frees them
// in reverse order.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TUnitSequence {
public:
    // start and end may be empty for units that only announce themselves.
    void Add(const std::string& name, const std::string& version, std::function<void()> start = {},
             std::function<void()> end = {});
    void StartAll();
    void EndAll();

private:
    struct TUnit {
        std::string Name, Version;
        std::function<void()> Start, End;
    };
    std::vector<TUnit> Units;
    size_t Started = 0;
};
