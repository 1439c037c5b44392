/*
 * Keeps a pool of cell objects matched to the window of item indices that the scroll position
 * exposes. UpdateCells does the matching each late step; SetItemCount, Refresh and ScrollTo finish
 * with it too, so a caller need not wait a step to see the result. An index of -1 marks a cell as
 * free for the next item that needs one. CellRect alone turns an index into a position, so layout
 * and scrolling agree on where an item is.
 */
#include "engine/ui/GridScroller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/EventSystem.h"

namespace qz::engine {

ScrollRect* GridScroller::Scroll() const {
    if (ScrollRect* s = scroll.Get()) return s;
    return GetObject().GetComponent<ScrollRect>();
}

float GridScroller::ContentHeight() const {
    // Rounds up, so a part-filled last row counts whole: 10 items at 4 a row give (10 + 3) / 4 = 3
    // rows. The clamp to 1 keeps a zero or negative cellsPerRow from breaking the division.
    int rows = (itemCount + std::max(cellsPerRow, 1) - 1) / std::max(cellsPerRow, 1);
    return padding.y + padding.w + rows * cellSize.y + std::max(rows - 1, 0) * spacing.y;
}

Rect GridScroller::CellRect(int index) const {
    const int perRow = std::max(cellsPerRow, 1);
    RectTransform* content = Scroll() ? Scroll()->content.Get() : nullptr;
    Rect r = content ? content->GetRect() : Rect{};
    int row = index / perRow, column = index % perRow;
    // The last row may be short, and centring needs its real length. With 10 items at 4 a row, row
    // 2 holds 2; cells 100 wide with spacing 10 make it 210 wide, so inside 430 it starts 110 in.
    // A row wider than the space starts at the left padding instead.
    int inRow = std::min(perRow, itemCount - row * perRow);
    float rowWidth = inRow * cellSize.x + std::max(inRow - 1, 0) * spacing.x;
    float inner = r.width - padding.x - padding.z;
    float left = r.x + padding.x + (centerRows ? std::max((inner - rowWidth) * 0.5f, 0.0f) : 0.0f);
    // Rows count down from the content's top edge while y grows upwards, hence the subtraction
    // here and the cell height taken off below.
    float top = r.y + r.height - padding.y - row * (cellSize.y + spacing.y);
    return {left + column * (cellSize.x + spacing.x), top - cellSize.y, cellSize.x, cellSize.y};
}

void GridScroller::SetItemCount(int count) {
    itemCount = std::max(count, 0);
    if (ScrollRect* s = Scroll())
        if (RectTransform* content = s->content.Get()) {
            // The new height must be in place before the scroll is clamped and the cells are laid
            // out, as both measure the content.
            content->SetSize({content->GetRect().width, ContentHeight()});
            s->ScrollBy({0, 0});  // back within the ends when the list got shorter
        }
    Refresh();
}

void GridScroller::Refresh() {
    for (Cell& cell : cells) cell.index = -1;  // every cell takes its item afresh
    UpdateCells();
}

void GridScroller::ScrollTo(int index) {
    if (index < 0 || index >= itemCount) return;
    ScrollRect* s = Scroll();
    if (!s) return;
    // The row's spacing is split evenly above and below: a cell 100 high with spacing 10 asks for
    // 110, starting 5 under it.
    Rect r = CellRect(index);
    // With the spacing around it, so that the neighbours peek in.
    s->ScrollIntoView({r.x, r.y - spacing.y * 0.5f, r.width, r.height + spacing.y});
    UpdateCells();
}

Object* GridScroller::CellFor(int index) const {
    for (const Cell& cell : cells)
        if (cell.index == index && cell.object) return cell.object.Get();
    return nullptr;
}

int GridScroller::IndexOf(const Object& object) const {
    // Only the cell object itself matches, not a child of it. A waiting cell gives -1, just as an
    // unknown object does.
    for (const Cell& cell : cells)
        if (cell.object.Get() == &object) return cell.index;
    return -1;
}

void GridScroller::UpdateCells() {
    ScrollRect* s = Scroll();
    RectTransform* content = s ? s->content.Get() : nullptr;
    RectTransform* view = s ? (s->viewport ? s->viewport.Get() : RectOf(s->GetObject())) : nullptr;
    Object* source = cellTemplate.Get();
    // Cells whose object was destroyed elsewhere go first, so the dereference of each holder below
    // has an object behind it.
    std::erase_if(cells, [](const Cell& cell) { return !cell.object; });
    if (!content || !view || !source) return;

    // The rows that show, and one beyond each edge so that navigation can reach them.
    Vec3 at = content->GetTransform().LocalPosition();
    Rect shown = view->GetRect();
    float viewTop = shown.y + shown.height - at.y, viewBottom = shown.y - at.y;  // in the content's units
    Rect c = content->GetRect();
    float rowsTop = c.y + c.height - padding.y;
    // The floor keeps the divisions below from dividing by zero when size and spacing are both
    // zero.
    float pitch = std::max(cellSize.y + spacing.y, 1e-3f);
    const int perRow = std::max(cellsPerRow, 1);
    int rows = (itemCount + perRow - 1) / perRow;
    // With a pitch of 110, a view 300 high and the list scrolled by 250, the top gives floor(2.27)
    // - 1 = 1 and the bottom ceil(5.0) = 5. Rows 2 to 4 show, and 1 and 5 are the spare ones.
    int firstRow = std::max(static_cast<int>(std::floor((rowsTop - viewTop) / pitch)) - 1, 0);
    int lastRow = std::min(static_cast<int>(std::ceil((rowsTop - viewBottom) / pitch)), rows - 1);
    int first = firstRow * perRow, last = std::min((lastRow + 1) * perRow, itemCount) - 1;

    // Cells that left the window are freed before any index is served, so that they are reused
    // below and a clone is made only when none is free.
    for (Cell& cell : cells)
        if (cell.index < first || cell.index > last) cell.index = -1;
    for (int index = first; index <= last; ++index) {
        Cell* holder = nullptr;
        for (Cell& cell : cells)
            if (cell.index == index) holder = &cell;
        bool fresh = !holder;
        if (!holder) {
            for (Cell& cell : cells)
                if (cell.index < 0 && !holder) holder = &cell;
            if (!holder) {
                Object& made = Object::Clone(*source, &content->GetObject());
                made.SetName(source->Name());
                cells.push_back({Ref<Object>(made), -1});
                // Taken after push_back, which may move the whole vector and leave older pointers
                // into it dangling.
                holder = &cells.back();
            }
            holder->index = index;
        }
        Object& object = *holder->object;
        RectTransform& rect = AddRect(object);
        // Anchored to the content's middle, so the offset is the cell's centre from there. Each change
        // lays the cell out again, so only what differs is set.
        Vec2 middle{0.5f, 0.5f}, offset = CellRect(index).Center() - c.Center();
        if (rect.AnchorMin() != middle || rect.AnchorMax() != middle) rect.SetAnchors(middle, middle);
        if (rect.Pivot() != middle) rect.SetPivot(middle);
        if (rect.SizeDelta() != cellSize) rect.SetSizeDelta(cellSize);
        if (rect.AnchoredPosition() != offset) rect.SetAnchoredPosition(offset);
        if (!object.ActiveSelf()) object.SetActive(true);
        // Only a cell that has just taken its item is filled; one that kept its index is merely
        // repositioned. If filling throws, the cell keeps the index, so it is not tried again
        // until Refresh or until the item scrolls out and back.
        if (fresh && onBindCell) {
            try {
                onBindCell(object, index);
            } catch (const std::exception& error) {
                Log::Error("[GridScroller] filling cell {} failed: {}", index, error.what());
            }
        }
    }
    // Hiding comes last, so a cell passed straight to another item is not switched off and on
    // again.
    for (Cell& cell : cells)
        if (cell.index < 0 && cell.object && cell.object->ActiveSelf()) cell.object->SetActive(false);
}

void GridScroller::OnLateStep() {
    UpdateCells();
    if (!followSelection) return;
    EventSystem* events = EventSystem::Current();
    Object* selected = events ? events->Selected() : nullptr;
    // The view moves once for each change of selection, so the user can still scroll away from a
    // selected cell. Clearing the selection is remembered too, and selecting the same object
    // afterwards scrolls again.
    if (selected == followed.Get()) return;
    followed = Ref<Object>(selected);
    if (!selected) return;
    for (const Cell& cell : cells)
        if (cell.object && cell.index >= 0 && selected->IsChildOf(*cell.object)) {
            ScrollTo(cell.index);
            // Leaving at once is required: ScrollTo runs UpdateCells, which may grow or shrink the
            // vector this loop walks.
            return;
        }
}

}  // namespace qz::engine
