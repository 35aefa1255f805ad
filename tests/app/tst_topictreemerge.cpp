/*
 * Tests the three-way merge of topic trees. Each row writes its trees in a short form in which ';'
 * separates topics and each leading '-' puts a topic one level deeper. The merged tree is rendered
 * back to that form and compared, together with the clash flag. Additions from both sides are
 * kept, theirs placed before ours. Where one side removed a topic that the other changed inside,
 * our side's version wins and the clash flag is set.
 */
#include "TopicTreeMerge.h"
#include "TopicTreeText.h"

#include <QtTest>

// Two copies' changes to one topic tree: base is the tree both read, ours
// this copy's, theirs the file as the other copy left it.
class TestTopicTreeMerge : public QObject
{
    Q_OBJECT

private slots:
    void merge_data();
    void merge();
    void treeTooDeepToTakeApartIsAClash();
};

void TestTopicTreeMerge::merge_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<QString>("merged");
    QTest::addColumn<bool>("clashed");

    QTest::newRow("neither side changed anything") << "A; -A1; B" << "A; -A1; B" << "A; -A1; B" << "A; -A1; B" << false;
    QTest::newRow("only we added a topic") << "A; B" << "A; B; U" << "A; B" << "A; B; U" << false;
    QTest::newRow("only they added a topic") << "A; B" << "A; B" << "A; B; T" << "A; B; T" << false;
    // When both sides add at the same place, their additions come first and ours follow.
    QTest::newRow("both added a root: theirs, written first, comes first")
        << "A; B" << "A; B; U" << "A; B; T" << "A; B; T; U" << false;
    // Topics are matched by title and place among their siblings, so a new title N added by both
    // sides becomes one topic holding both children.
    QTest::newRow("both added the same title in the same place: it stands once, their children first")
        << "A" << "A; N; -N1" << "A; N; -N2" << "A; N; -N2; -N1" << false;
    QTest::newRow("they added a child under a topic we kept")
        << "A; -A1; B" << "A; -A1; B; U" << "A; -A1; -T; B" << "A; -A1; -T; B; U" << false;
    QTest::newRow("both added children under one topic")
        << "A; -A1" << "A; -A1; -U" << "A; -A1; -T" << "A; -A1; -T; -U" << false;
    QTest::newRow("additions deep in the tree on both sides")
        << "A; -A1; --x; B; -B1" << "A; -A1; --x; --u; B; -B1" << "A; -A1; --x; B; -B1; --t"
        << "A; -A1; --x; --u; B; -B1; --t" << false;
    QTest::newRow("they removed a topic we left alone")
        << "A; B; -B1; C" << "A; B; -B1; C; U" << "A; C" << "A; C; U" << false;
    QTest::newRow("we removed a topic they left alone")
        << "A; B; -B1; C" << "A; C" << "A; B; -B1; C; T" << "A; C; T" << false;
    QTest::newRow("both removed the same topic") << "A; B; C" << "A; C" << "A; C" << "A; C" << false;
    // In each clash row, our version of the contested topic wins, while their changes elsewhere
    // are still taken.
    QTest::newRow("they removed a topic we added a child to: ours stands")
        << "A; B" << "A; B; -U" << "A" << "A; B; -U" << true;
    QTest::newRow("we removed a topic they added a child to: it stays removed")
        << "A; B" << "A" << "A; B; -T" << "A" << true;
    QTest::newRow("they removed a topic inside which we removed one")
        << "A; -A1; --x; B" << "A; -A1; B" << "B" << "A; -A1; B" << true;
    QTest::newRow("a clash keeps their changes that do not clash")
        << "A; B; C" << "A; B; -U; C" << "A; C; T" << "A; B; -U; C; T" << true;
    // The two siblings titled A are matched as the first and the second A. Their -y therefore
    // lands under the first A, and our -U under the second.
    QTest::newRow("siblings of one title are told apart by their order")
        << "A; A; -x" << "A; A; -x; -U" << "A; -y; A; -x" << "A; -y; A; -x; -U" << false;
    QTest::newRow("a topic they put first stays first") << "A; B" << "A; B; U" << "T; A; B" << "T; A; B; U" << false;
    QTest::newRow("their additions keep their places between ours")
        << "A; B; C" << "A; B; C; U" << "A; T1; B; T2; C" << "A; T1; B; T2; C; U" << false;
    QTest::newRow("a tree replaced whole by them: our additions after theirs")
        << "A; B" << "A; B; U" << "X; -X1; Y" << "X; -X1; Y; U" << false;
    // With an empty base, every topic on either side counts as an addition, and theirs again come
    // first.
    QTest::newRow("a file that appeared after the start: everything is an addition")
        << "" << "U" << "A; B" << "A; B; U" << false;
    QTest::newRow("a file emptied by them, ours added to") << "A; B" << "A; B; U" << "" << "U" << false;
}

void TestTopicTreeMerge::merge()
{
    QFETCH(QString, base);
    QFETCH(QString, ours);
    QFETCH(QString, theirs);
    QFETCH(QString, merged);
    QFETCH(bool, clashed);

    // topicTree builds node vectors from the short form, and topicTreeText renders the result
    // back, so the comparison is done on text.
    const TopicTreeMerge::Result result = TopicTreeMerge::merge(topicTree(base), topicTree(ours), topicTree(theirs));
    QCOMPARE(topicTreeText(result.nodes), merged);
    QCOMPARE(result.clashed, clashed);
}

void TestTopicTreeMerge::treeTooDeepToTakeApartIsAClash()
{
    // A line a level deeper each time, as a file from elsewhere may hold.
    QVector<TopicNode> deep;
    // 5001 nodes, each one level below the one before, reaching level 5000.
    for (int level = 0; level <= 5000; ++level)
        deep.append({level, QStringLiteral("t%1").arg(level)});
    const QVector<TopicNode> ours = topicTree("A; U");
    const TopicTreeMerge::Result result = TopicTreeMerge::merge(topicTree("A"), ours, deep);
    // When their tree cannot be taken apart, the result is our tree unchanged, with the clash flag
    // set.
    QCOMPARE(result.nodes, ours);
    QVERIFY(result.clashed);
}

QTEST_GUILESS_MAIN(TestTopicTreeMerge)
#include "tst_topictreemerge.moc"
