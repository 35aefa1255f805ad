#pragma once

#include "FileRemark.h"

#include <QString>
#include <QStringList>

#include <vector>

// Which questions of a bank an import keeps, by the category they stand
// under: a GIFT "$CATEGORY:" line or a Moodle XML category entry names the
// category of the questions after it. A path is written the way those banks
// write it, "$course$/top/Электричество/Закон Ома", or shorter,
// "Электричество/Закон Ома": the context ("$course$", "$system$" …) and the
// hidden "top" category are left out of the comparison, letter case is not
// told apart, and "//" stands for a "/" inside a name. A category keeps the
// questions of its subcategories too.
class BankCategories final
{
public:
    // Empty: every question is kept.
    explicit BankCategories(const QString &wanted = QString());

    bool choosing() const { return !m_wanted.isEmpty(); }
    // The questions after this point stand under `path`.
    void enter(const QString &path);
    // Whether the category of the questions at this point is kept.
    bool keepsCurrent() const;
    // For a question met at this point: whether it is kept; those left out are counted.
    bool keep();

    // After the whole bank: the error when the wanted category is not in the
    // bank at all (naming those it has), or a note of the questions left out.
    void finish(const QString &fileName, std::vector<FileRemark> &errors, std::vector<FileRemark> &notes) const;

private:
    static QStringList parts(const QString &path);

    QString m_wantedText;
    QStringList m_wanted;
    QStringList m_current;
    QStringList m_seen;
    bool m_found = false;
    int m_leftOut = 0;
};
