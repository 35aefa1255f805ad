/*
 * Writes ExportSheet tables to CSV or Excel files and chooses a writer by the file's extension.
 * Each cell is fetched through the sheet's cell callback and written according to its QVariant
 * type: text, whole numbers, doubles with one decimal, dates, and null left empty. CSV is built in
 * a byte buffer and flushed to the device in chunks. Excel goes through libxlsxwriter in
 * constant-memory mode: the rows in order, then the filter, notes, column widths and frozen
 * header. Both writers report write failures as AppError.
 */
#include "SheetFiles.h"

#include "AppError.h"
#include "ExportFile.h"

#include <QDate>
#include <QIODevice>

#include <xlsxwriter.h>

#include <algorithm>

namespace SheetFiles {

// Fixed notation with one decimal, whatever the locale: 72.456 gives 72.5 and 80 gives 80.0.
QString decimalText(double value)
{
    return QString::number(value, 'f', 1);
}

// Signed and unsigned 32- and 64-bit integers. A double never counts as whole here, even when its
// value is 80.0.
bool isWholeNumber(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
        || type == QMetaType::ULongLong;
}

QString displayText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    // Day.month.year with leading zeros, whatever the locale.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    // 72.5 becomes 72,5.
    if (value.typeId() == QMetaType::Double)
        return decimalText(value.toDouble()).replace(QLatin1Char('.'), QLatin1Char(','));
    return value.toString();
}

QByteArray csvField(const QVariant &value)
{
    // Only strings get the formula guard and the quoting; every other value is written as
    // displayText formats it.
    if (value.typeId() != QMetaType::QString)
        return displayText(value).toUtf8();
    QString text = value.toString();
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // =1+2 is written as '=1+2. A negative number stored as text, such as -5, also gains the
    // apostrophe.
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        text.prepend(QLatin1Char('\''));
    static const QString needQuotes = QStringLiteral(";\"\r\n");
    // A field is quoted when it holds a separator, a quote or a line break, and inner quotes are
    // doubled: a"b;c becomes "a""b;c".
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return needQuotes.contains(c); }))
        text = QLatin1Char('"') + text.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    return text.toUtf8();
}

void writeCsv(const QString &path, const QVector<ExportSheet> &sheets)
{
    ExportFile::save(path, [&sheets](QIODevice &out) {
        // The UTF-8 byte-order mark, so that spreadsheet programs read the file as UTF-8.
        QByteArray buffer("\xEF\xBB\xBF");
        auto record = [&buffer](const QList<QByteArray> &fields) {
            for (int i = 0; i < fields.size(); ++i) {
                if (i > 0)
                    buffer += ';';
                buffer += fields.at(i);
            }
            buffer += "\r\n";
        };
        // A short write is an error: the whole buffer must go out, or AppError carries the
        // device's message.
        auto flush = [&buffer, &out] {
            if (out.write(buffer) != buffer.size())
                throw AppError(out.errorString());
            buffer.clear();
        };
        for (int s = 0; s < sheets.size(); ++s) {
            const ExportSheet &sheet = sheets.at(s);
            // An empty line separates a sheet from the one before it; the first sheet has none.
            if (s > 0)
                buffer += "\r\n";
            QList<QByteArray> fields;
            for (const QString &title : sheet.titles)
                fields << csvField(title);
            record(fields);
            for (int row = 0; row < sheet.rowCount; ++row) {
                fields.clear();
                for (int column = 0; column < sheet.titles.size(); ++column)
                    fields << csvField(sheet.cell(row, column));
                record(fields);
                // The size is checked after each row and the buffer flushed once it passes 1 MiB
                // (1048576 bytes), so memory stays bounded for a large journal. The rest goes out
                // in the final flush.
                if (buffer.size() > (1 << 20))
                    flush();
            }
            if (!sheet.notes.isEmpty()) {
                buffer += "\r\n";
                for (const QString &note : sheet.notes)
                    record({csvField(note)});
            }
        }
        flush();
    });
}

namespace {

// The workbook is always closed, so libxlsxwriter's own temporary files go too.
class Workbook final
{
    // Neither copied nor moved: a second owner would close the same workbook twice.
    Q_DISABLE_COPY_MOVE(Workbook)

public:
    explicit Workbook(const QString &path)
    {
        lxw_workbook_options options = {};
        // Rows go straight to disk as they are written: a large journal does
        // not have to fit in memory twice.
        options.constant_memory = LXW_TRUE;
        // A null result, when the file cannot be created, is left for the caller to test through
        // get().
        m_book = workbook_new_opt(path.toLocal8Bit().constData(), &options);
    }
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    lxw_workbook *get() const { return m_book; }
    // Closing writes the file; the pointer is nulled so that the destructor does not close it
    // again.
    lxw_error close()
    {
        const lxw_error error = workbook_close(m_book);
        m_book = nullptr;
        return error;
    }

private:
    lxw_workbook *m_book = nullptr;
};

// Widths in characters of the default font, as the workbook stores them.
constexpr double MinimumWidth = 6;
// A column starts at the minimum, grows with its widest text, and is capped at the maximum when it
// is set.
constexpr double MaximumWidth = 60;

// The longest line plus two characters of padding: a text with the lines ab and cdef gives 4 + 2 =
// 6.
double widthOf(const QString &text)
{
    qsizetype longest = 0;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n')))
        longest = std::max(longest, line.size());
    return double(longest) + 2;
}

} // namespace

void writeXlsx(const QString &path, const QVector<ExportSheet> &sheets)
{
    for (const ExportSheet &sheet : sheets) {
        // The header, the rows, an empty row and the notes must fit a worksheet.
        if (qint64(sheet.rowCount) + 2 + sheet.notes.size() > LXW_ROW_MAX) {
            throw AppError(ExportFile::cannotWrite(
                path, QStringLiteral("в листе книги Excel не больше %1 строк, а строк %2")
                          .arg(LXW_ROW_MAX - 1)
                          .arg(sheet.rowCount)));
        }
    }
    ExportFile::saveByName(path, [&](const QString &temporary) {
        // Built under the name saveByName passes in; an exception thrown below unwinds through
        // Workbook, whose destructor closes the book.
        Workbook book(temporary);
        if (!book.get())
            throw AppError(ExportFile::cannotWrite(path, QStringLiteral("книга Excel не создана")));
        lxw_format *bold = workbook_add_format(book.get());
        format_set_bold(bold);
        lxw_format *date = workbook_add_format(book.get());
        format_set_num_format(date, "dd.mm.yyyy");
        lxw_format *decimal = workbook_add_format(book.get());
        format_set_num_format(decimal, "0.0");
        lxw_format *note = workbook_add_format(book.get());
        format_set_italic(note);

        lxw_error failed = LXW_NO_ERROR;
        // Only the first failing call's error is kept. Writing goes on, and the kept error is
        // reported after close.
        auto check = [&failed](lxw_error error) {
            if (error != LXW_NO_ERROR && failed == LXW_NO_ERROR)
                failed = error;
        };
        for (const ExportSheet &sheet : sheets) {
            lxw_worksheet *worksheet = workbook_add_worksheet(book.get(), sheet.name.toUtf8().constData());
            if (!worksheet)
                throw AppError(ExportFile::cannotWrite(path, QStringLiteral("лист «%1» не создан").arg(sheet.name)));
            const int columns = int(sheet.titles.size());
            QVector<double> widths(columns, MinimumWidth);
            for (int c = 0; c < columns; ++c) {
                check(worksheet_write_string(worksheet, 0, lxw_col_t(c), sheet.titles.at(c).toUtf8().constData(), bold));
                widths[c] = std::max(widths[c], widthOf(sheet.titles.at(c)));
            }
            for (int row = 0; row < sheet.rowCount; ++row) {
                // Data start on row 1, under the header on row 0.
                const auto r = lxw_row_t(row + 1);
                for (int c = 0; c < columns; ++c) {
                    const QVariant value = sheet.cell(row, c);
                    const auto column = lxw_col_t(c);
                    if (value.isNull())
                        continue;
                    if (value.typeId() == QMetaType::QDate) {
                        const QDate day = value.toDate();
                        // An invalid date leaves its cell empty. A date column is at least 12
                        // characters wide.
                        if (!day.isValid())
                            continue;
                        lxw_datetime when = {day.year(), day.month(), day.day(), 0, 0, 0.0};
                        check(worksheet_write_datetime(worksheet, r, column, &when, date));
                        widths[c] = std::max(widths[c], 12.0);
                    } else if (isWholeNumber(value)) {
                        // Whole numbers get the default format, doubles the one-decimal format.
                        check(worksheet_write_number(worksheet, r, column, value.toDouble(), nullptr));
                        widths[c] = std::max(widths[c], widthOf(value.toString()));
                    } else if (value.typeId() == QMetaType::Double) {
                        check(worksheet_write_number(worksheet, r, column, value.toDouble(), decimal));
                        widths[c] = std::max(widths[c], widthOf(decimalText(value.toDouble())));
                    } else {
                        const QString text = value.toString();
                        // An empty string writes no cell, as null does.
                        if (text.isEmpty())
                            continue;
                        check(worksheet_write_string(worksheet, r, column, text.toUtf8().constData(), nullptr));
                        widths[c] = std::max(widths[c], widthOf(text));
                    }
                }
            }
            // Rows go out in order: the filter's range is set before the notes below it.
            if (columns > 0)
                check(worksheet_autofilter(worksheet, 0, 0, lxw_row_t(sheet.rowCount), lxw_col_t(columns - 1)));
            for (int n = 0; n < sheet.notes.size(); ++n) {
                // Notes start at row rowCount + 2, leaving one empty row below the data. With 3
                // data rows (rows 1 to 3), the notes begin at row 5.
                check(worksheet_write_string(worksheet, lxw_row_t(sheet.rowCount + 2 + n), 0,
                                             sheet.notes.at(n).toUtf8().constData(), note));
            }
            for (int c = 0; c < columns; ++c)
                check(worksheet_set_column(worksheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[c], MaximumWidth), nullptr));
            // Keeps the header row in view while scrolling.
            worksheet_freeze_panes(worksheet, 1, 0);
        }
        // A close error counts only if no write failed before it.
        const lxw_error closed = book.close();
        if (failed == LXW_NO_ERROR)
            failed = closed;
        if (failed != LXW_NO_ERROR)
            throw AppError(ExportFile::cannotWrite(path, QString::fromUtf8(lxw_strerror(failed))));
    });
}

// The lambda captures both sheets by value, so the result does not depend on the arguments living
// on. Name, titles and notes come from first. With first holding 3 rows, row 4 reads row 1 of
// second.
ExportSheet joined(const ExportSheet &first, const ExportSheet &second)
{
    ExportSheet both = first;
    both.rowCount = first.rowCount + second.rowCount;
    both.cell = [first, second](int row, int column) {
        return row < first.rowCount ? first.cell(row, column) : second.cell(row - first.rowCount, column);
    };
    return both;
}

void write(const QString &path, const QString &title, const QVector<ExportSheet> &sheets, const QString &refusal)
{
    // formatOf decides by the extension; with no known format, the caller's refusal becomes the
    // reason in the AppError.
    const std::optional<ExportFile::Format> format = ExportFile::formatOf(path);
    if (!format)
        throw AppError(ExportFile::cannotWrite(path, refusal));
    switch (*format) {
    case ExportFile::Format::Csv:
        writeCsv(path, sheets);
        break;
    case ExportFile::Format::Xlsx:
        writeXlsx(path, sheets);
        break;
    case ExportFile::Format::Pdf:
        writePdf(path, title, sheets);
        break;
    }
}

} // namespace SheetFiles
