// The score of one series of throws in a throwing game: a fixed number of throws, one entry each with
// its label, points and highlight, the running total, and the best total of a completed series.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace qz::vr {

class ThrowScoreSheet {
public:
    struct Entry {
        std::string Label;  // rich-text markup, as the scoreboard draws it
        int Points = 0;
        bool Highlight = false;
    };

    explicit ThrowScoreSheet(int maxThrows) : maxThrows(maxThrows) {}

    int MaxThrows() const { return maxThrows; }
    int Total() const { return total; }
    int Best() const { return best; }
    std::span<const Entry> Entries() const { return entries; }
    int Count() const { return static_cast<int>(entries.size()); }
    bool IsComplete() const { return Count() >= maxThrows; }

    // Records a throw; false when the series is already complete.
    bool Add(std::string label, int points, bool highlight);
    // Empties the sheet for a new series; the best stays.
    void Reset();

private:
    std::vector<Entry> entries;
    int maxThrows;
    int total = 0;
    int best = 0;
};

}  // namespace qz::vr
