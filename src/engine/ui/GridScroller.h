// A grid of cells in a scroll view for long lists: only the rows in view (and one beyond each edge) have
// cells, made from a template and handed from item to item as the view moves, so a thousand items cost
// what a screenful does. The owner says how many items there are and fills a cell for an index when asked.
// When the selection moves onto a cell by pad or keys, the view follows it.
#pragma once

#include <functional>
#include <vector>

#include "engine/ui/ScrollRect.h"

namespace qz::engine {

class GridScroller final : public Component {
public:
    Ref<ScrollRect> scroll;    // none: the scroll view on the same object
    Ref<Object> cellTemplate;  // kept inactive; cells are copies of it
    int cellsPerRow = 1;
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};      // between cells in a row (x) and between rows (y)
    Vec4 padding{0.0f};      // left, top, right, bottom, inside the content
    bool centerRows = true;  // a row narrower than the content sits in its middle
    bool followSelection = true;

    // Fills a cell with the item at an index; called whenever a cell takes a new item.
    std::function<void(Object& cell, int index)> onBindCell;

    void SetItemCount(int count);
    // Fills every cell in view again (the items changed, not their number).
    void Refresh();
    // Scrolls the least that shows the item's cell whole.
    void ScrollTo(int index);
    // The cell that shows an item now, or null when the item is out of view.
    Object* CellFor(int index) const;
    // The item a cell shows, or -1.
    int IndexOf(const Object& cell) const;
    // How many cells exist, in view or waiting (for tests and tuning).
    size_t CellCount() const { return cells.size(); }

    // Lays the cells out for where the view is now; runs each late step by itself.
    void UpdateCells();

protected:
    void OnLateStep() override;

private:
    struct Cell {
        Ref<Object> object;
        int index = -1;
    };
    ScrollRect* Scroll() const;
    Rect CellRect(int index) const;  // in the content's units
    float ContentHeight() const;

    int itemCount = 0;
    std::vector<Cell> cells;
    Ref<Object> followed;
};

}  // namespace qz::engine
