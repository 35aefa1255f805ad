#include "TopicTreeMerge.h"

#include <QHash>
#include <QPair>

#include <algorithm>

namespace {

// Deeper trees are not taken apart: the file is input from elsewhere, and a
// tree of a line per level would take the merge as deep.
constexpr int MaxMergedDepth = 100;

struct Topic
{
    QString text;
    QVector<Topic> children;

    bool operator==(const Topic &other) const { return text == other.text && children == other.children; }
};

// A sibling's identity: its title and how many siblings before it share that title.
using Key = QPair<QString, int>;

QVector<Topic> readLevel(const QVector<TopicNode> &nodes, int &i, int level)
{
    QVector<Topic> out;
    while (i < nodes.size() && nodes.at(i).level >= level) {
        // A node more than one level below the one before it is taken at this level.
        Topic topic{nodes.at(i).text, {}};
        ++i;
        topic.children = readLevel(nodes, i, level + 1);
        out.append(std::move(topic));
    }
    return out;
}

QVector<Topic> forest(const QVector<TopicNode> &nodes)
{
    int i = 0;
    return readLevel(nodes, i, 0);
}

void flatten(const QVector<Topic> &topics, int level, QVector<TopicNode> &out)
{
    for (const Topic &topic : topics) {
        out.append({level, topic.text});
        flatten(topic.children, level + 1, out);
    }
}

QVector<Key> keysOf(const QVector<Topic> &topics)
{
    QVector<Key> keys;
    keys.reserve(topics.size());
    QHash<QString, int> seen;
    for (const Topic &topic : topics)
        keys.append({topic.text, seen[topic.text]++});
    return keys;
}

QHash<Key, int> indexOf(const QVector<Key> &keys)
{
    QHash<Key, int> index;
    index.reserve(keys.size());
    for (int i = 0; i < keys.size(); ++i)
        index.insert(keys.at(i), i);
    return index;
}

QVector<Topic> mergeSiblings(const QVector<Topic> &base, const QVector<Topic> &ours, const QVector<Topic> &theirs,
                             bool &clashed)
{
    const QVector<Key> baseKeys = keysOf(base);
    const QVector<Key> ourKeys = keysOf(ours);
    const QVector<Key> theirKeys = keysOf(theirs);
    const QHash<Key, int> inBase = indexOf(baseKeys);
    const QHash<Key, int> inOurs = indexOf(ourKeys);
    const QHash<Key, int> inTheirs = indexOf(theirKeys);

    // Our siblings in our order, each kept unless they removed one we left as it was.
    QVector<Topic> kept;
    QVector<Key> keptKeys;
    for (int i = 0; i < ours.size(); ++i) {
        const Key &key = ourKeys.at(i);
        const auto old = inBase.constFind(key);
        const auto their = inTheirs.constFind(key);
        if (their != inTheirs.cend()) {
            // Both have it (also when both added it): its children are merged in turn.
            const QVector<Topic> &baseChildren = old != inBase.cend() ? base.at(*old).children : QVector<Topic>();
            kept.append({ours.at(i).text,
                         mergeSiblings(baseChildren, ours.at(i).children, theirs.at(*their).children, clashed)});
        } else if (old != inBase.cend()) {
            if (ours.at(i) == base.at(*old))
                continue;
            // They removed what we changed.
            clashed = true;
            kept.append(ours.at(i));
        } else {
            kept.append(ours.at(i));
        }
        keptKeys.append(key);
    }

    // Their additions, each after the nearest sibling before it in their tree
    // that stays; additions with no such sibling come first.
    const QHash<Key, int> keptAt = indexOf(keptKeys);
    QVector<QVector<int>> after(kept.size() + 1); // slot 0: before everything
    int anchor = 0;
    for (int j = 0; j < theirs.size(); ++j) {
        const Key &key = theirKeys.at(j);
        if (inOurs.contains(key)) {
            const auto at = keptAt.constFind(key);
            if (at != keptAt.cend())
                anchor = *at + 1;
            continue;
        }
        const auto old = inBase.constFind(key);
        if (old != inBase.cend()) {
            // We removed it; a change of theirs inside it is lost here.
            if (!(theirs.at(j) == base.at(*old)))
                clashed = true;
            continue;
        }
        after[anchor].append(j);
    }

    QVector<Topic> merged;
    merged.reserve(kept.size() + theirs.size());
    for (int slot = 0; slot <= kept.size(); ++slot) {
        if (slot > 0)
            merged.append(std::move(kept[slot - 1]));
        for (int j : std::as_const(after.at(slot)))
            merged.append(theirs.at(j));
    }
    return merged;
}

int depthOf(const QVector<TopicNode> &nodes)
{
    int depth = 0;
    for (const TopicNode &node : nodes)
        depth = std::max(depth, node.level);
    return depth;
}

} // namespace

TopicTreeMerge::Result TopicTreeMerge::merge(const QVector<TopicNode> &base, const QVector<TopicNode> &ours,
                                             const QVector<TopicNode> &theirs)
{
    if (std::max({depthOf(base), depthOf(ours), depthOf(theirs)}) > MaxMergedDepth)
        return {ours, true};
    bool clashed = false;
    const QVector<Topic> merged = mergeSiblings(forest(base), forest(ours), forest(theirs), clashed);
    Result result;
    result.clashed = clashed;
    flatten(merged, 0, result.nodes);
    return result;
}
