/*
 * Prepares a cycle search run and produces the text of its log. setUp fills the caller's arcs,
 * lengths, count and start time through the references in SearchData, so it has to run before a
 * SearchLog is built from that start time. SearchLog then heads each message with elapsed time and
 * count, reusing the time text while it would read the same.
 */
#include "engine/cycles/SearchDriver.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

namespace cycles {

void setUp(zefo::Host& host, const zefo::DMatrix& matrix, const SearchData& data) {
    const int n = matrix.ubound1();
    try {
        checkSize(n);
    } catch (...) {
        // Nothing of an earlier network stays in the results.
        data.count = 0;
        data.lengths.clear();
        // The arcs and the start time keep their earlier values on this path; only the count and
        // lengths are emptied.
        throw;
    }
    data.arcs.redim(0, n, 0, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= matrix.ubound2(); ++j) data.arcs(i, j) = matrix(i, j) > 0 ? 1 : 0;
    data.lengths.redim(0, n);
    host.showCycleLog();
    data.start = std::chrono::steady_clock::now();
    data.count = 0;
}

namespace {

// The long time format without its time-zone part: a duration has none.
QString durationFormat(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*\\bt{1,4}\\b")));
    return format.trimmed();
}

std::string elapsedText(std::chrono::steady_clock::duration elapsed, const QString& format) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(elapsed).count();
    const auto days = ms / 86'400'000;
    const QLocale locale;
    // The remainder is below one day, so it fits an int: 90,000,000 ms gives 1 day and 3,600,000
    // ms, shown as 30 December 1899 plus one day, at one o'clock.
    const QTime time = QTime(0, 0).addMSecs(static_cast<int>(ms % 86'400'000));
    QString text = locale.toString(time, format);
    // A day or more shows the date as well, counted from the platform's day zero.
    if (days > 0)
        text = locale.toString(QDate(1899, 12, 30).addDays(days), QLocale::ShortFormat) + QLatin1Char(' ') + text;
    return text.toStdString();
}

}  // namespace

std::string elapsedText(std::chrono::steady_clock::duration elapsed) {
    return elapsedText(elapsed, durationFormat(QLocale()));
}

SearchLog::SearchLog(zefo::Host& host, std::chrono::steady_clock::time_point start)
    : host_(host), start_(start) {
    const QString format = durationFormat(QLocale());
    format_ = format.toStdString();
    showsMillis_ = format.contains(QLatin1Char('z'));
}

std::string SearchLog::status(std::int64_t count) {
    using namespace std::chrono;
    const auto elapsed = steady_clock::now() - start_;
    // Within one second the text stays the same, unless the format shows fractions.
    const long long second = duration_cast<seconds>(elapsed).count();
    // second_ starts at -1, so the first call always builds the text.
    if (showsMillis_ || second != second_) {
        text_ = elapsedText(elapsed, QString::fromStdString(format_));
        second_ = second;
    }
    return text_ + "\tNo Loops:" + std::to_string(count);
}

void SearchLog::log(std::int64_t count, std::string_view message) {
    std::string text = "\r\n" + status(count) + "\r\n";
    text += message;
    host_.appendCycleLog(text);
}

// Lengths without cycles are listed too, and a tab ends the line: counts 2 and 0 give "1-2", tab,
// "2-0", tab.
std::string histogramText(const zefo::Array1<std::int32_t>& lengths, int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) text += std::to_string(i) + "-" + std::to_string(lengths(i)) + "\t";
    return text;
}

}  // namespace cycles
