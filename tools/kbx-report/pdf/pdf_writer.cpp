// The PDF form: the web page's content laid out by the toolkit's text document on pages
// of the paper asked for, its tables' headings repeated on each page, the charts drawn
// as lines, boxes and text, the fonts embedded.
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>

#include <cmath>
#include <cstdio>
#include <vector>

#include "../pdf.h"

namespace report {
namespace {

// The handler registered in kbx_report_pdf and the characters PlaceCharts inserts must carry this
// same type, or the layout finds nothing to draw them with.
constexpr int kChartObject = QTextFormat::UserObject + 1;
// Holds a chart's index in charts_, which at() checks against the size of the list.
constexpr int kChartIndex = QTextFormat::UserProperty + 1;
constexpr double kLegendRow = 18;  // CSS pixels a legend line takes below the chart

QString Q(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// The charts of the document, drawn where their placeholders stand.
class ChartObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit ChartObject(std::vector<Chart> charts) : charts_(std::move(charts)) {}

    // The layout reserves this much room for the chart; drawObject works out the same scale, so
    // box and drawing shrink together.
    QSizeF intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) override {
        const Chart& chart = charts_.at(static_cast<std::size_t>(format.intProperty(kChartIndex)));
        const double scale = Scale(doc, chart);
        return {chart.width * scale, Height(chart) * scale};
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int, const QTextFormat& format) override {
        const Chart& chart = charts_.at(static_cast<std::size_t>(format.intProperty(kChartIndex)));
        const double scale = Scale(doc, chart);
        painter->save();
        painter->translate(rect.topLeft());
        painter->scale(scale, scale);
        painter->setRenderHint(QPainter::Antialiasing);
        // Painted from back to front: lines first, bars over them, text last.
        for (const ChartLine& l : chart.lines) {
            painter->setPen(QPen(QColor(l.axis ? "#111111" : "#dddddd"), 1));
            painter->drawLine(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
        }
        painter->setPen(QPen(Qt::white, 1));
        for (const ChartBar& b : chart.bars) {
            painter->setBrush(QColor(b.colour));
            painter->drawRect(QRectF(b.x, b.y, b.width, b.height));
        }
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(11);
        painter->setFont(font);
        painter->setPen(QColor("#333333"));
        const QFontMetricsF metrics(font, painter->device());
        for (const ChartText& t : chart.texts) {
            const QString text = Q(t.text);
            const double width = metrics.horizontalAdvance(text);
            // The text moves left by none, half or all of its width: 0, 20 or 40 for a width of
            // 40.
            const double shift = t.anchor == ChartText::Start ? 0 : t.anchor == ChartText::Middle ? width / 2 : width;
            painter->save();
            // Moved before it is turned, so vertical text turns about its own anchor and the shift
            // then runs along the turned baseline.
            painter->translate(t.x, t.y);
            if (t.vertical) painter->rotate(-90);
            painter->drawText(QPointF(-shift, 0), text);
            painter->restore();
        }
        // The legend: a swatch and the task, in rows as wide as the chart.
        double x = 0, y = chart.height + 4;
        auto item = [&](const char* colour, const QString& text) {
            const double width = (colour ? 16 : 0) + metrics.horizontalAdvance(text) + 18;
            // An item that would cross the right edge starts a new row: in a chart 600 wide, 120
            // more at x 500 makes 620, so x returns to 0 and y grows by 18. The test on x keeps an
            // item wider than the chart from leaving an empty row before it.
            if (x > 0 && x + width > chart.width) x = 0, y += kLegendRow;
            if (colour) {
                painter->setPen(QPen(QColor("#111111"), 1));
                painter->setBrush(QColor(colour));
                painter->drawRect(QRectF(x, y + 2, 10, 10));
            }
            painter->setPen(QColor("#111111"));
            painter->drawText(QPointF(x + (colour ? 16 : 0), y + 11), text);
            x += width;
        };
        if (!chart.grouped.empty()) item(nullptr, Q(chart.grouped));
        for (const auto& [colour, task] : chart.legend) item(colour, Q(task));
        painter->restore();
    }

private:
    // The chart's CSS pixels in the document's units, no wider than the page.
    static double Scale(QTextDocument* doc, const Chart& chart) {
        // At the writer's 300 dots an inch a CSS pixel is 3.125 units. A4 between its side margins
        // has about 2055 units, so a chart 700 pixels wide, which would need 2187, is drawn at
        // about 2.94 instead.
        const double perPixel = doc->documentLayout()->paintDevice()->logicalDpiX() / 96.0;
        const double room = doc->pageSize().width() - 2 * doc->documentMargin();
        return std::min(perPixel, room / chart.width);
    }
    // Room for the legend below: a row for every few entries, as drawn above.
    static double Height(const Chart& chart) {
        const std::size_t entries = chart.legend.size() + (chart.grouped.empty() ? 0 : 1);
        // Allows 140 pixels for an entry, and at least one entry a row: a chart 700 wide takes 5,
        // so 7 entries need 2 rows, or 36 pixels besides the fixed 8.
        const double perRow = std::max(1.0, std::floor(chart.width / 140));
        return chart.height + 8 + kLegendRow * std::ceil(static_cast<double>(entries) / perRow);
    }

    std::vector<Chart> charts_;
};

// The document's chart placeholders, images named kbx-chart:N, become chart objects:
// found first, then replaced, so no fragment changes under the search.
void PlaceCharts(QTextDocument& doc) {
    std::vector<std::pair<int, int>> found;  // position, chart
    for (QTextBlock block = doc.begin(); block != doc.end(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString name = fragment.charFormat().toImageFormat().name();
            // The prefix is 10 characters long, so what follows it is the index: kbx-chart:12
            // gives 12.
            if (fragment.charFormat().isImageFormat() && name.startsWith(QLatin1String("kbx-chart:")))
                found.emplace_back(fragment.position(), name.mid(10).toInt());
        }
    // An image takes one character in the document and so does its replacement, so the positions
    // found earlier stay right for the charts still to come.
    for (const auto& [position, index] : found) {
        QTextCharFormat chart;
        chart.setObjectType(kChartObject);
        chart.setProperty(kChartIndex, index);
        QTextCursor cursor(&doc);
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), chart);
    }
}

// A timer's heading starts a page where its rate line and chart would not follow it
// on the same one.
void KeepHeadingsWithCharts(QTextDocument& doc) {
    // Needs the charts in place already, since it measures blocks at their laid-out height. It
    // goes from the top down because each break added moves the blocks after it, and those must be
    // measured where they now stand.
    const double page = doc.pageSize().height();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 2) continue;
        QTextBlock end = block;
        // The stretch to keep together ends at the chart, at the third block after the heading, or
        // before the next heading, whichever comes first.
        for (QTextBlock next = block.next(); next.isValid() && next.blockFormat().headingLevel() == 0; next = next.next()) {
            end = next;
            if (next.text().contains(QChar::ObjectReplacementCharacter) || next.blockNumber() - block.blockNumber() >= 3)
                break;
        }
        const QRectF top = doc.documentLayout()->blockBoundingRect(block);
        const QRectF bottom = doc.documentLayout()->blockBoundingRect(end);
        // Pages lie one below another in a single tall layout. With pages 3000 high, a heading at
        // 2900 whose chart ends at 3100 falls on pages 0 and 1, so it gets a break.
        if (std::floor(top.top() / page) == std::floor(bottom.bottom() / page)) continue;
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(format);
    }
}

}  // namespace
}  // namespace report

// C linkage keeps the name as kPdfEntry spells it for dlsym. The parameters must match PdfEntry by
// hand, as the cast in the loader checks nothing.
extern "C" __attribute__((visibility("default"))) bool kbx_report_pdf(const report::PdfInput* input, std::string* pdf,
                                                                       std::string* error) {
    using namespace report;
    // No window is ever shown: the toolkit needs no display, and its notes on the
    // session it finds are not the report's.
    int argc = 1;
    // The application object keeps using argc and argv, so they are declared before it and outlive
    // it.
    char name[] = "kbx-report";
    char* argv[] = {name, nullptr};
    // The platform is chosen as the application object is made, so this has to be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "kbx-report: %s\n", qPrintable(message));
    });
    QGuiApplication app(argc, argv);

    std::vector<Chart> charts;
    // Each chart is kept aside and leaves an image named by its index: the third gets kbx-chart:2.
    // A chart without bars leaves only a sentence and takes no index.
    const ChartMarkup placeholder = [&](const Chart& chart) {
        if (chart.bars.empty()) return std::string("<p class=\"none\">No sessions.</p>\n");
        charts.push_back(chart);
        return "<p><img src=\"kbx-chart:" + std::to_string(charts.size() - 1) + "\"></p>\n";
    };
    const std::string html = input->invoice ? InvoiceHtml(*input->logs, *input->view, *input->invoice)
                                            : HtmlReport(*input->logs, *input->view, placeholder);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(input->paper == Paper::Letter ? QPageSize::Letter : QPageSize::A4));
        writer.setPageMargins(QMarginsF(18, 16, 18, 20), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("kbx-report"));
        writer.setTitle(input->invoice ? Q("Invoice " + input->invoice->number) : QStringLiteral("Billable hours"));

        QTextDocument doc;
        // Text and charts are measured at the writer's resolution, in the same units as the page
        // size set below.
        doc.documentLayout()->setPaintDevice(&writer);
        // Copies the charts, so the HTML that collects them has to be built by now. The document,
        // as parent, deletes the object.
        auto* object = new ChartObject(charts);
        object->setParent(&doc);
        doc.documentLayout()->registerHandler(kChartObject, object);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSizeF(9.5);
        doc.setDefaultFont(font);
        doc.setDocumentMargin(0);
        const QRectF body(QPointF(0, 0), writer.pageLayout().paintRectPixels(writer.resolution()).size());
        // At 300 dots an inch this is 90 units, taken off the height of each page so that the text
        // never reaches the number.
        const double footer = writer.resolution() * 0.3;  // room for the page's number
        doc.setPageSize(QSizeF(body.width(), body.height() - footer));
        doc.setHtml(Q(html));
        PlaceCharts(doc);
        if (!input->invoice) KeepHeadingsWithCharts(doc);

        QPainter painter;
        if (!painter.begin(&writer)) {
            *error = "the PDF could not be begun";
            return false;
        }
        const int pages = doc.pageCount();
        const double height = doc.pageSize().height();
        QFont small = font;
        small.setPointSizeF(8);
        for (int page = 0; page < pages; ++page) {
            // Beginning to paint already opened the first page; another here would leave it blank.
            if (page > 0) writer.newPage();
            painter.save();
            // Slides the tall layout up until this page's slice is at the top: with a height of
            // 3000, page 2 moves up by 6000. The rectangle keeps the neighbouring slices out.
            painter.translate(0, -page * height);
            doc.drawContents(&painter, QRectF(0, page * height, body.width(), height));
            painter.restore();
            if (pages > 1) {
                painter.setFont(small);
                painter.setPen(QColor("#555555"));
                painter.drawText(QRectF(0, body.height() - footer * 0.7, body.width(), footer * 0.7),
                                 Qt::AlignRight | Qt::AlignBottom,
                                 QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages));
            }
        }
        painter.end();
    }
    // Read only after the painter has ended and the writer is gone, when the PDF in the buffer is
    // complete.
    pdf->assign(buffer.data().constData(), static_cast<std::size_t>(buffer.data().size()));
    return true;
}

#include "pdf_writer.moc"
