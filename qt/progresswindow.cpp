/*
 * Shows the record of drills as a summary, a chart, a table of facts and a list, and lets the
 * player export or empty it. read_record() fetches the drills through the callbacks given to the
 * constructor and keeps them in m_history; show_record() then fills the views from there. A new
 * length or a new palette calls show_record() alone, without another read. The list and the chart
 * go on using m_history after that, so it may only be replaced in the order that read_record()
 * follows.
 */
#include "progresswindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "accessible.h"
#include "chartview.h"
#include "drilllist.h"
#include "progress/chart.h"
#include "progress/facts.h"
#include "progress/theme.h"

namespace {

QString qstring(const std::string& text) { return QString::fromStdString(text); }
QColor qcolor(progress::Rgb c) { return QColor(c.r, c.g, c.b); }
progress::Rgb rgb(const QColor& c)
{
    return { static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()), static_cast<std::uint8_t>(c.blue()) };
}

// The player's "now", with the local offset that applies to it.
progress::Moment now()
{
    // Both values come from one QDateTime, so they agree even around a clock change. The first
    // counts seconds in UTC; the offset is in seconds too, positive to the east, so UTC+2 gives
    // 7200.
    const QDateTime local = QDateTime::currentDateTime();
    return { local.toSecsSinceEpoch(), local.offsetFromUtc() };
}

QLabel* words_label(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Reachable by Tab, so that a player who hears the window can read it again.
    label->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // This has to follow setTextInteractionFlags(), which sets a focus policy of its own: for
    // selectable text that is focus by click, which Tab would pass over.
    label->setFocusPolicy(Qt::StrongFocus);
    return label;
}

} // namespace

ProgressWindow::ProgressWindow(RecordAccess record, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_record(std::move(record))
{
    setWindowTitle(QStringLiteral("Progress — Numora"));
    accessible::expose_window(this);
    setObjectName(QStringLiteral("progress"));

    m_summary = words_label(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    QFont big = m_summary->font();
    big.setPointSizeF(big.pointSizeF() * 1.2);
    m_summary->setFont(big);

    m_length = new QComboBox(this);
    for (progress::Length length : progress::lengths)
        m_length->addItem(QString::fromUtf8(progress::length_name(length)), static_cast<int>(length));
    auto* length_label = new QLabel(QStringLiteral("&Length:"), this);
    length_label->setBuddy(m_length);
    // Connected only after the items are in: the first item added to an empty combo box becomes
    // the current one and emits this signal, which would run show_record() before the notice, the
    // chart and the table exist.
    connect(m_length, &QComboBox::currentIndexChanged, this, [this] { show_record(); });

    m_notice = words_label(this);
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->hide();

    m_chart = new ChartView(this);
    m_chart->setAccessibleName(QStringLiteral("Chart of times"));
    // The callback reads the history, the length and the colours when it is called, so after a
    // change to any of them relayout() is enough and the callback itself stays.
    m_chart->set_layout([this](double w, double h) { return progress::chart(m_history, length(), w, h, 1, colours()); });

    m_facts = new QTableWidget(9, 9, this);
    m_facts->setObjectName(QStringLiteral("facts"));
    m_facts->setAccessibleName(QString::fromUtf8(progress::fact_table_name));
    m_facts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_facts->setSelectionMode(QAbstractItemView::SingleSelection);
    m_facts->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab leaves the table at once instead of stepping through its 81 cells; the arrow keys still
    // move from cell to cell.
    m_facts->setTabKeyNavigation(false);
    m_facts->setWordWrap(true);
    for (int d = 1; d <= 9; ++d) {
        auto* column = new QTableWidgetItem(QString::number(d));
        // The header shows a bare digit, which says little when read aloud, so assistive tools get
        // words along with it.
        column->setData(Qt::AccessibleTextRole, QStringLiteral("%1 %2").arg(QString::fromUtf8(progress::fact_columns_words)).arg(d));
        m_facts->setHorizontalHeaderItem(d - 1, column);
        auto* row = new QTableWidgetItem(QString::number(d));
        row->setData(Qt::AccessibleTextRole, QStringLiteral("%1 %2").arg(QString::fromUtf8(progress::fact_rows_words)).arg(d));
        m_facts->setVerticalHeaderItem(d - 1, row);
        for (int c = 1; c <= 9; ++c) {
            // Each of the 81 cells gets its item here, once: show_facts() writes to the items
            // without checking for null. Indices start at 0, so digits 7 and 8 meet at row 6,
            // column 7.
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            m_facts->setItem(d - 1, c - 1, item);
        }
    }
    m_facts->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_facts->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The sample text sets the width of every column, with 8 pixels to spare, and the row height
    // below leaves room for two lines, since show_facts() may put a second line under the figure.
    // The sections are fixed and the scroll bars are off, so a change to the cell texts may need a
    // change here.
    const int cell = fontMetrics().horizontalAdvance(QStringLiteral("88 wrong")) + 8;
    m_facts->horizontalHeader()->setDefaultSectionSize(cell);
    m_facts->verticalHeader()->setDefaultSectionSize(fontMetrics().height() * 2 + 6);
    m_facts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_facts->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_facts->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_facts->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* facts_title = new QLabel(QString::fromUtf8(progress::fact_table_name), this);
    facts_title->setBuddy(m_facts);
    m_legend = new QLabel(this);
    m_legend->setTextFormat(Qt::RichText);
    m_slowest = words_label(this);
    m_slowest->setObjectName(QStringLiteral("slowest"));

    m_drills = new DrillList(this);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("drills"));
    m_list->setAccessibleName(QStringLiteral("Drills, newest first"));
    m_list->setModel(m_drills);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setTabKeyNavigation(false);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_list->horizontalHeader()->setStretchLastSection(true);
    // The sample is a full date and time, with 16 pixels to spare. A width can only be given to a
    // column that exists, so the model is set before this.
    m_list->setColumnWidth(0, fontMetrics().horizontalAdvance(QStringLiteral("2026-12-18 14:05")) + 16);
    auto* list_title = new QLabel(QStringLiteral("&Drills, newest first"), this);
    list_title->setBuddy(m_list);

    m_export = new QPushButton(QStringLiteral("&Export CSV…"), this);
    m_forget = new QPushButton(QStringLiteral("&Forget everything…"), this);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    connect(m_export, &QPushButton::clicked, this, &ProgressWindow::export_csv);
    connect(m_forget, &QPushButton::clicked, this, &ProgressWindow::forget);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* length_row = new QHBoxLayout;
    length_row->addWidget(length_label);
    length_row->addWidget(m_length);
    length_row->addStretch(1);

    auto* facts_column = new QVBoxLayout;
    facts_column->addWidget(facts_title);
    facts_column->addWidget(m_facts);
    facts_column->addWidget(m_legend);
    facts_column->addWidget(m_slowest);
    facts_column->addStretch(1);
    auto* list_column = new QVBoxLayout;
    list_column->addWidget(list_title);
    list_column->addWidget(m_list, 1);
    auto* lower = new QHBoxLayout;
    lower->addLayout(facts_column);
    lower->addLayout(list_column, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_export);
    buttons->addWidget(m_forget);
    buttons->addStretch(1);
    buttons->addWidget(close);

    // On a screen too small for it all (a small one at scale 2), the window's content scrolls.
    auto* content = new QWidget;
    auto* scroll = new QScrollArea(this);
    // The content grows with the window, and scroll bars appear only when the window is smaller
    // than the content's minimum size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(m_summary);
    layout->addLayout(length_row);
    layout->addWidget(m_notice);
    layout->addWidget(m_chart, 1);
    layout->addLayout(lower, 1);
    layout->addLayout(buttons);
    // QScrollArea wants the widget's layout in place before this call, and takes ownership of the
    // widget, which was made without a parent. The widgets created with the window as parent have
    // become children of the content through its layout.
    scroll->setWidget(content);

    // The summary first: the first text a player reads, or hears.
    setTabOrder(m_summary, m_length);
    // Each call puts its second widget right after its first, so the pairs form one chain: a new
    // widget needs its place in both the pair before it and the pair after it.
    setTabOrder(m_length, m_notice);
    setTabOrder(m_notice, m_facts);
    setTabOrder(m_facts, m_slowest);
    setTabOrder(m_slowest, m_list);
    setTabOrder(m_list, m_export);
    setTabOrder(m_export, m_forget);
    setTabOrder(m_forget, close);
    // As large as the window wants to be, but never larger than the screen.
    resize(QSize(980, 760).boundedTo(screen()->availableGeometry().size()));
}

ProgressWindow::~ProgressWindow() = default;

progress::Length ProgressWindow::length() const
{
    // The item's data is the number of the Length it stands for, as stored by the constructor.
    // With no item chosen the data is invalid and toInt() gives 0; a number that length_of_rows()
    // does not know becomes Short.
    return progress::length_of_rows(m_length->currentData().toInt()).value_or(progress::Length::Short);
}

const progress::Palette& ProgressWindow::colours() const
{
    // Worked out at each call from the window's present colours, so nothing is stored that a
    // palette change would have to reset; the views only need filling again.
    const QPalette& p = palette();
    return progress::palette(progress::theme_for(rgb(p.color(QPalette::Window)), rgb(p.color(QPalette::WindowText)), false));
}

void ProgressWindow::open_on(progress::Length length)
{
    // A window that is already open is only brought to the front: the length that the player chose
    // there stays, and the argument is not used.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    // With signals on, the new index would run show_record() on the history of the last reading;
    // read_record() below fills the views once, with the new one.
    m_length->blockSignals(true);
    m_length->setCurrentIndex(m_length->findData(static_cast<int>(length)));
    m_length->blockSignals(false);
    read_record();
    show();
    raise();
    activateWindow();
    m_summary->setFocus(Qt::OtherFocusReason);
}

void ProgressWindow::record_changed()
{
    // A hidden window can skip the reading, because open_on() reads the record anew before it
    // shows the window.
    if (isVisible())
        read_record();
}

void ProgressWindow::read_record()
{
    // Without a read callback the window shows an empty reading rather than failing.
    progress::Reading contents = m_record.read ? m_record.read(now()) : progress::Reading {};
    // The list is given a pointer to m_history, so it is told to let go before the assignment
    // replaces the drills under it. The second call passes the same address, now with the new
    // drills behind it.
    m_drills->show_history(nullptr);
    m_history = progress::History(std::move(contents.drills));
    m_trouble = contents.trouble;
    m_detail = std::move(contents.detail);
    m_drills->show_history(&m_history);
    show_record();
}

void ProgressWindow::show_record()
{
    const progress::Moment moment = now();
    m_summary->setText(qstring(m_history.empty() ? progress::empty_state : progress::summary(m_history, length(), moment)));
    const std::string notice = progress::notice(m_trouble, m_detail);
    m_notice->setText(qstring(notice));
    // Hidden when there is nothing to say, so that the layout leaves no gap for it and Tab does
    // not stop at an empty label.
    m_notice->setVisible(!notice.empty());
    m_chart->setAccessibleDescription(qstring(progress::chart_words(m_history, length())));
    m_chart->relayout();
    show_facts();
    // An empty history leaves nothing to export or forget. After a successful forget(), the new
    // reading comes through here and turns both buttons off.
    m_export->setEnabled(!m_history.empty());
    m_forget->setEnabled(!m_history.empty());
}

void ProgressWindow::show_facts()
{
    const progress::Palette& palette = colours();
    const progress::FactTable table = progress::fact_table(m_history, now(), palette);
    for (int r = 1; r <= 9; ++r)
        for (int c = 1; c <= 9; ++c) {
            const progress::FactCell& cell = table.cell(r, c);
            QTableWidgetItem* item = m_facts->item(r - 1, c - 1);
            // A cell with wrong answers has two lines, the figure and then the count; the others
            // have the figure alone. Assistive tools get the spoken form set below instead of this
            // short one.
            item->setText(qstring(cell.wrong_text.empty() ? cell.figure : cell.figure + "\n" + cell.wrong_text));
            item->setData(Qt::AccessibleTextRole, qstring(cell.spoken));
            item->setBackground(qcolor(cell.look.back));
            item->setForeground(qcolor(cell.look.fore));
        }
    // The legend is a rich text label, so the words are escaped: a "<" among them would otherwise
    // start a tag.
    QString legend = QString::fromUtf8(progress::fact_legend_words).toHtmlEscaped();
    for (std::size_t band = 0; band < progress::band_count; ++band) {
        const progress::Band& look = palette.bands[band];
        // name() gives a colour as #rrggbb, so white is #ffffff. One arg() call with three values
        // fills the places in a single pass, so a "%1" within the band's words would stay as it
        // is.
        legend += QStringLiteral(" <span style=\"background-color:%1; color:%2\">&nbsp;%3&nbsp;</span>")
                      .arg(qcolor(look.back).name(), qcolor(look.fore).name(), qstring(progress::band_words(band)).toHtmlEscaped());
    }
    m_legend->setText(legend);
    m_slowest->setText(qstring(progress::slowest_words(table)));
}

void ProgressWindow::export_csv()
{
    const QString title = qstring(progress::export_title);
    const QString path = QFileDialog::getSaveFileName(this, title,
        QDir::home().filePath(qstring(progress::export_file_name)), QStringLiteral("CSV files (*.csv);;All files (*)"));
    // The path is empty when the player cancels the dialog, and then nothing is written.
    if (path.isEmpty() || !m_record.export_csv)
        return;
    // An export makes two files, the one chosen and one for the answers, whose path is derived
    // from it. The callback returns a value only on failure; on success the message names both
    // files, with the separators of the platform.
    const std::string answers = progress::answers_path(path.toStdString());
    if (const auto error = m_record.export_csv(path.toStdString(), answers))
        QMessageBox::warning(this, title, qstring(progress::export_failed(*error)));
    else
        QMessageBox::information(this, title,
            qstring(progress::exported(QDir::toNativeSeparators(path).toStdString(), QDir::toNativeSeparators(qstring(answers)).toStdString())));
}

void ProgressWindow::forget()
{
    QMessageBox ask(QMessageBox::Warning, QStringLiteral("Forget everything"),
        QStringLiteral("Forget every drill? The whole record of your sheets is removed from this computer, and cannot be brought back."),
        QMessageBox::NoButton, this);
    QPushButton* yes = ask.addButton(QStringLiteral("&Forget everything"), QMessageBox::DestructiveRole);
    QPushButton* no = ask.addButton(QMessageBox::Cancel);
    // Enter and Escape both lead to Cancel, as does closing the box, so the record is emptied only
    // when the player goes to the other button.
    ask.setDefaultButton(no);
    ask.setEscapeButton(no);
    ask.exec();
    // The buttons are compared by pointer, so any way out of the box other than the first button
    // leaves the record as it is.
    if (ask.clickedButton() != yes || !m_record.forget)
        return;
    if (const auto error = m_record.forget())
        QMessageBox::warning(this, QStringLiteral("Forget everything"), QStringLiteral("The record could not be emptied: %1.").arg(qstring(*error)));
    // Read again after a failure too, so that the window shows what the record holds now and not
    // what was expected of it.
    read_record();
}

void ProgressWindow::keyPressEvent(QKeyEvent* event)
{
    // The key arrives here only when the focused widget has not used it, so an Escape that closes
    // the combo box's open list leaves the window open. With a modifier held, Escape goes on to
    // the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ProgressWindow::event(QEvent* event)
{
    // The core's colours follow the desktop's light or dark palette.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        // The base class handles the change first. Then show_record() is enough, since the chart,
        // the cells and the legend take their colours from colours(), which reads the new palette.
        const bool handled = QWidget::event(event);
        if (m_facts)
            show_record();
        return handled;
    }
    return QWidget::event(event);
}
