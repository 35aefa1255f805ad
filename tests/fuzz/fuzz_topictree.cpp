// The topic tree file (log.log) as the main window reads it at start, and as
// a closing copy merges it when another copy wrote it meanwhile.
#include "FuzzSupport.h"
#include "TopicTreeFile.h"
#include "TopicTreeMerge.h"

#include <algorithm>

namespace {

// A text that the file format stores as it is: no leading blanks (they
// would count as depth) and no line ends or NUL.
bool storable(const QString &text)
{
    if (text.startsWith(QLatin1Char(' ')) || text.startsWith(QLatin1Char('\t')))
        return false;
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const TopicTreeFile::ReadResult read = TopicTreeFile::parse(FuzzSupport::bytes(data, size));

    // The window hangs each node under the last node one level up: the first
    // node is a root and no node is more than one level below the one before.
    int previous = -1;
    bool allStorable = true;
    for (const TopicNode &node : read.nodes) {
        FUZZ_CHECK(node.level >= 0 && node.level <= previous + 1);
        previous = node.level;
        allStorable = allStorable && storable(node.text);
    }

    // Whatever was read is written back at exit and must come back the same.
    if (allStorable) {
        const TopicTreeFile::ReadResult again = TopicTreeFile::parse(TopicTreeFile::serialize(read.nodes));
        FUZZ_CHECK(!again.error);
        FUZZ_CHECK(again.nodes == read.nodes);
    }

    // Merged with itself, a tree stays as it is.
    FUZZ_CHECK(TopicTreeMerge::merge(read.nodes, read.nodes, read.nodes).nodes == read.nodes);
    // Merged as another copy's file, it never takes away the topic this copy
    // added, and gives a tree the window can hold.
    const QString added = QStringLiteral("Тема этой копии");
    const TopicTreeMerge::Result merged =
        TopicTreeMerge::merge({{0, QStringLiteral("A")}}, {{0, QStringLiteral("A")}, {0, added}}, read.nodes);
    FUZZ_CHECK(std::any_of(merged.nodes.cbegin(), merged.nodes.cend(),
                           [&](const TopicNode &node) { return node.level == 0 && node.text == added; }));
    previous = -1;
    for (const TopicNode &node : merged.nodes) {
        FUZZ_CHECK(node.level >= 0 && node.level <= previous + 1);
        previous = node.level;
    }
    return 0;
}
