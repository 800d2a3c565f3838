// The list controls the language components know by kind: a list view (rows of a caption and
// sub-items under column captions) and a tree view (nodes). Both are tree widgets; their class
// tells which texts a language file holds for them.
#pragma once

#include <QTreeWidget>

namespace velkor {

// A list view: top-level items only; column 0 is the item's caption, columns 1.. its sub-items;
// the header holds the column captions.
class TListView : public QTreeWidget {
    Q_OBJECT

public:
    explicit TListView(QWidget* parent = nullptr);
};

// A tree view: the text of column 0 of every node.
class TTreeView : public QTreeWidget {
    Q_OBJECT

public:
    explicit TTreeView(QWidget* parent = nullptr);
};

}  // namespace velkor
