/*
 * Puts a node on its drawing layer, and fills a list node with scaled clones of a template. Both
 * happen in Awake, so the fields must be set before it runs.
 */
#include "shell/layout.h"

#include "platform/log.h"

void SortText::Awake() {
    node().sortingLayer = sortingLayerName;
    node().sortingOrder = sortingOrder;
}

int ScrollableList::RowsFor(int items, int columns) {
    // The division rounds up, so a part-filled row counts: 10 items in 3 columns give (10 + 2) / 3
    // = 4 rows.
    if (items <= 0 || columns <= 0) return 0;
    return (items + columns - 1) / columns;
}

void ScrollableList::Awake() {
    if (!item || itemSize.x <= 0 || itemSize.y <= 0) return;
    if (columnCount < 1 || itemCount < columnCount) {
        tb::log::error("List " + node().name() + ": " + std::to_string(itemCount) +
                       " items cannot fill " + std::to_string(columnCount) + " columns");
        return;
    }
    const float columnWidth = width / static_cast<float>(columnCount);
    const float rowHeight = columnWidth / itemSize.x * itemSize.y;
    const int rows = RowsFor(itemCount, columnCount);
    height = rowHeight * static_cast<float>(rows);
    const float scale = columnWidth / itemSize.x;
    for (int i = 0; i < itemCount; ++i) {
        const int row = i / columnCount;
        const int column = i % columnCount;
        std::unique_ptr<tb::Node> copy = item->Clone();
        copy->SetActive(true);
        copy->SetName(node().name() + " item at (" + std::to_string(i) + "," +
                      std::to_string(row + 1) + ")");
        copy->localScale = {scale, scale, 1};
        // The list's origin is the middle of its top edge: with width 8 and two columns the
        // centres lie at x = -2 and 2, and rows go down from y = 0.
        copy->localPosition = {-width / 2 + columnWidth * (static_cast<float>(column) + 0.5f),
                               -rowHeight * (static_cast<float>(row) + 0.5f), 0};
        node().AddChild(std::move(copy));
    }
}
