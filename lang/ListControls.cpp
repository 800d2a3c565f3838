/*
 * List views hide the root decoration, so rows sit flat; tree views hide the header.
 */
#include "lang/ListControls.h"

namespace velkor {

TListView::TListView(QWidget* parent) : QTreeWidget(parent) { setRootIsDecorated(false); }

TTreeView::TTreeView(QWidget* parent) : QTreeWidget(parent) { setHeaderHidden(true); }

}  // namespace velkor
