#pragma once

#include "TopicTreeFile.h"

#include <QStringList>
#include <QVector>

// A topic tree written as "A; -A1; --A1a; B": one topic per item, a dash per
// level, so that a table row of a test reads like the tree.
inline QVector<TopicNode> topicTree(const QString &text)
{
    QVector<TopicNode> nodes;
    if (text.isEmpty())
        return nodes;
    for (const QString &item : text.split(QLatin1Char(';'))) {
        const QString topic = item.trimmed();
        int level = 0;
        while (level < topic.size() && topic.at(level) == QLatin1Char('-'))
            ++level;
        nodes.append({level, topic.mid(level)});
    }
    return nodes;
}

inline QString topicTreeText(const QVector<TopicNode> &nodes)
{
    QStringList items;
    for (const TopicNode &node : nodes)
        items << QString(node.level, QLatin1Char('-')) + node.text;
    return items.join(QLatin1String("; "));
}
