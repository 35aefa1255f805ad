#pragma once

#include "TopicTreeFile.h"

#include <QVector>

// Brings together two copies' changes to one topic tree: the tree both read
// (base), this copy's tree (ours) and the file as another copy left it
// (theirs). A topic is known by its path of titles from the root (the n-th
// sibling of one title counting as the n-th); additions and removals of
// either side are kept where the other side left that topic as it was.
//
// They clash where one side removed a topic whose subtree the other changed.
// Ours wins there: a topic we kept stays with our changes, a topic we removed
// stays removed; the caller keeps theirs whole elsewhere.
class TopicTreeMerge final
{
public:
    struct Result
    {
        QVector<TopicNode> nodes;
        bool clashed = false;
    };

    static Result merge(const QVector<TopicNode> &base, const QVector<TopicNode> &ours,
                        const QVector<TopicNode> &theirs);
};
