#pragma once

#include "ItemAnalysis.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

// The tests of a course as the item analysis offers them, and the kept
// answers of their graded attempts, read from the course's database.
namespace TestAnswers {

// One test folder, with the lessons that name it.
struct Test
{
    QString name;      // its folder as the first lesson names it, e.g. testy\urok1
    QString testValue; // that lesson's test value
    QStringList lessons;
};

// The journal rows to take: a group, and dates between, both included; an
// empty group or an invalid date takes every one.
struct Filter
{
    QString gruppa;
    QDate from;
    QDate to;
};

// The tests the lessons name, each folder once (its letter case and
// separators as they come), in the order of their names.
QVector<Test> tests(const QString &connectionName);
// Whether `folder`, as a user typed it, names `test`.
bool names(const Test &test, const QString &folder);

// Every graded attempt of the test's lessons that the filter lets through,
// with its answers in slot order. AppError with the engine's text.
QVector<ItemAnalysis::Attempt> attempts(const QString &connectionName, const Test &test, const Filter &filter);

// The key's answers of the test (index 0 for question 1; 0 for a line
// without one): the key filed on the course's server where it may be read
// there, else the test folder's key file; empty when neither can be read.
QVector<int> key(const QString &connectionName, const QString &appDir, const Test &test);

// The analysis of one test, its key as key() gives it.
ItemAnalysis analyse(const QString &connectionName, const QString &appDir, const Test &test, const Filter &filter);

} // namespace TestAnswers
