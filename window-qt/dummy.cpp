#include "window-qt/dummy.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/app_dir.h"
#include "platform/modMutex.h"
#include "report/prs.h"
#include "report/report.h"
#include "version.h"
#include "window-qt/dummy_images.h"
#include "window-qt/layout.h"
#include "window-qt/picture_box.h"

namespace {

// Client area of the window, in twips.
constexpr int kClientWidth = 9975;
constexpr int kClientHeight = 6045;

constexpr int16_t kKeyEscape = 27;

QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

double ScreenDpi() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInchX() : 96.0;
}

QFont WindowFont() {
    // A Cyrillic sans face about as wide as the classic 8-point dialog font, so that the captions
    // fit the controls laid out for it: DejaVu Sans, condensed where that face is installed.
    QFont font;
    if (QFontDatabase::families().contains(QStringLiteral("DejaVu Sans"))) {
        font.setFamily(QStringLiteral("DejaVu Sans"));
        font.setStretch(QFont::Condensed);
    }
    font.setPointSizeF(8);
    return font;
}

std::string ApplicationTitle() {
    return KELVARNOST_TITLE;
}

}  // namespace

Dummy::Dummy(Options options) : options_(std::move(options)), session_(*this) {
    if (!options_.applicationDirectory.empty()) {
        SetApplicationDirectory(options_.applicationDirectory);
    }
    BuildControls();
    qApp->installEventFilter(this);
    Form_Load();
}

Dummy::~Dummy() {
    // The bars drawn on this window's picture boxes go with it, before the boxes do.
    try {
        ProgressFreeAll();
    } catch (...) {
    }
}

void Dummy::BuildControls() {
    const double dpi = ScreenDpi();
    auto place = [dpi](QWidget* widget, int left, int top, int width, int height) {
        widget->setGeometry(TwipsRect(left, top, width, height, dpi));
    };
    auto name = [](QWidget* widget, const char* objectName) {
        widget->setObjectName(QString::fromLatin1(objectName));
    };

    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(TwipsToPixels(kClientWidth, dpi), TwipsToPixels(kClientHeight, dpi));
    setWindowIcon(DummyIcon());
    setFont(WindowFont());

    w_.Label1[0] =
        new QLabel(QStringLiteral("1. Отметить документы, которые не надо чистить!"), this);
    name(w_.Label1[0], "Label1_0");
    place(w_.Label1[0], 60, 75, 5205, 270);

    w_.ListOfTablesToIgnore = new QListWidget(this);
    name(w_.ListOfTablesToIgnore, "ListOfTablesToIgnore");
    place(w_.ListOfTablesToIgnore, 15, 360, 6030, 2310);

    w_.Label1[1] =
        new QLabel(QStringLiteral("2. Отметить системные таблицы, которые не будем чистить"), this);
    name(w_.Label1[1], "Label1_1");
    place(w_.Label1[1], 60, 2730, 5760, 270);

    w_.ListOfSysTablesToIgnore = new QListWidget(this);
    name(w_.ListOfSysTablesToIgnore, "ListOfSysTablesToIgnore");
    place(w_.ListOfSysTablesToIgnore, 15, 3000, 6030, 2310);

    w_.Frame1 = new QGroupBox(QStringLiteral("Управление"), this);
    name(w_.Frame1, "Frame1");
    place(w_.Frame1, 6120, 75, 3840, 2145);

    auto button = [&](QWidget* parent, int16_t index, const QString& caption, int left, int top,
                      int width, int height) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QStringLiteral("cmdNavigate_%1").arg(index));
        place(b, left, top, width, height);
        connect(b, &QPushButton::clicked, this, [this, index] { cmdNavigate_Click(index); });
        w_.cmdNavigate[index] = b;
        return b;
    };
    auto separator = [&](int index, int left, int top) {
        auto* line = new QFrame(w_.Frame1);
        line->setObjectName(QStringLiteral("Frame2_%1").arg(index));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        place(line, left, top, 3270, 75);
        w_.Frame2[index] = line;
    };

    button(w_.Frame1, 0, QStringLiteral("1. Анализ       "), 135, 345, 1545, 345)
        ->setCursor(AnalysisCursor());

    w_.ChkShowAllDoc = new QCheckBox(QStringLiteral("показывать пустые"), w_.Frame1);
    name(w_.ChkShowAllDoc, "ChkShowAllDoc");
    w_.ChkShowAllDoc->setToolTip(
        QStringLiteral("Показать все доки, а не только те, которые использовались"));
    place(w_.ChkShowAllDoc, 1860, 405, 1845, 255);

    separator(1, 135, 720);

    button(w_.Frame1, 1, QStringLiteral("2. Чистка       "), 135, 855, 1545, 345);

    w_.Chk_CLEAR_REGISTRY = new QCheckBox(QStringLiteral("чистить регистры"), w_.Frame1);
    name(w_.Chk_CLEAR_REGISTRY, "Chk_CLEAR_REGISTRY");
    w_.Chk_CLEAR_REGISTRY->setToolTip(QStringLiteral("чистить регистры"));
    place(w_.Chk_CLEAR_REGISTRY, 1875, 930, 1740, 240);

    separator(0, 165, 1245);

    button(w_.Frame1, 2, QStringLiteral("Отчет"), 135, 1680, 1545, 345);
    button(w_.Frame1, 3, QStringLiteral("Настройки"), 1860, 1680, 1545, 345);

    w_.ListJournal = new QListWidget(this);
    name(w_.ListJournal, "ListJournal");
    place(w_.ListJournal, 6105, 2280, 3840, 3015);

    w_.LblStatus = new QLabel(this);
    name(w_.LblStatus, "LblStatus");
    w_.LblStatus->setFrameStyle(QFrame::Box | QFrame::Plain);
    w_.LblStatus->setLineWidth(1);
    w_.LblStatus->setAutoFillBackground(false);  // transparent
    w_.LblStatus->setTextFormat(Qt::PlainText);
    place(w_.LblStatus, 0, 5415, 6015, 270);

    w_.Label2 = new QLabel(QStringLiteral("Дата \"X\":"), this);
    name(w_.Label2, "Label2");
    place(w_.Label2, 6180, 5445, 810, 210);

    w_.DateX = new QLabel(this);
    name(w_.DateX, "DateX");
    w_.DateX->setToolTip(QStringLiteral("Фотмат даты: YYYY-MM-DD"));
    w_.DateX->setTextFormat(Qt::PlainText);
    place(w_.DateX, 7080, 5445, 855, 210);

    button(this, 300, QStringLiteral("Выход"), 8535, 5400, 1395, 630);

    auto* picture = new PictureBox(0, this);  // hidden, in the desktop colour
    picture->SetPaintHandler([this](int16_t index) { PicProgress_Paint(index); });
    progressHost_ = picture;
    name(picture, "PicProgress_0");
    place(picture, 0, 5730, 8490, 300);
    w_.PicProgress0 = picture;
}

void Dummy::CentreOnScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
}

void Dummy::Form_Load() {
    if (options_.checkSingleInstance && !CheckSingleInstance()) {
        int16_t Cancel = 0;
        Form_Unload(Cancel);
        return;
    }
    SetCaption(ApplicationTitle() + " " + std::to_string(KELVARNOST_VERSION_MAJOR) + "." +
               std::to_string(KELVARNOST_VERSION_MINOR));
    CentreOnScreen();  // before start-up, so that an error box stands over the window's place
    try {
        session_.Startup(options_.settingsFile);
    } catch (const std::exception& e) {
        // The settings stay the defaults in memory; the user is told once, and the report gets
        // the same line when it can be written.
        try {
            session_.ShowAlert(-1, e.what());
        } catch (const std::exception&) {
        }
    }
    show();
}

void Dummy::cmdNavigate_Click(int16_t Index) {
    try {
        switch (Index) {
            case 0:
                // A run never nests inside itself or the other.
                if (!session_.RunActive()) session_.StartWork();
                break;
            case 1:
                if (!session_.RunActive()) session_.DbfClear();
                break;
            case 2:
                OpenReport();
                break;
            case 3:
                session_.INIOpen();
                break;
            case 300:
                close();
                break;
            default:
                break;
        }
    } catch (const std::exception& e) {
        // An exception must not leave a Qt slot; the user sees what went wrong and goes on.
        MessageBox(-1, e.what(), ApplicationTitle());
    }
}

void Dummy::Form_KeyUp(int16_t KeyCode, int16_t /*Shift*/) {
    if (KeyCode == kKeyEscape) session_.Working = 0;
}

void Dummy::Form_Unload(int16_t& Cancel) {
    if (session_.CloseRefused()) {
        Cancel = -1;
        return;
    }
    try {
        ProgressFreeAll();
    } catch (...) {
    }
    session_.CloseConnection();
    ended_ = true;
    if (options_.endProcess) {
        options_.endProcess();
    } else if (session_.RunActive()) {
        // Closed from a yield of a run (an analysis after Esc): leaving the event loop would let
        // the run go on over the closed connection, alerting and writing the report. Every file
        // is closed between two calls, so the process ends here.
        std::fflush(nullptr);
        std::_Exit(0);
    } else {
        QCoreApplication::quit();
    }
}

void Dummy::closeEvent(QCloseEvent* event) {
    int16_t Cancel = 0;
    Form_Unload(Cancel);
    if (Cancel != 0) {
        event->ignore();
    } else {
        event->accept();
    }
}

bool Dummy::eventFilter(QObject* watched, QEvent* event) {
    // Key preview: every key released anywhere in this window reaches Form_KeyUp first.
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!key->isAutoRepeat() && widget != nullptr && widget->window() == this) {
            int16_t shift = 0;
            if (key->modifiers() & Qt::ShiftModifier) shift |= 1;
            if (key->modifiers() & Qt::ControlModifier) shift |= 2;
            if (key->modifiers() & Qt::AltModifier) shift |= 4;
            Form_KeyUp(key->key() == Qt::Key_Escape ? kKeyEscape : 0, shift);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Dummy::PicProgress_Paint(int16_t Index) {
    ProgressPaint(Index);
}

// Controls

QListWidget* Dummy::ListOf(CheckList list) const {
    return list == CheckList::Documents ? w_.ListOfTablesToIgnore : w_.ListOfSysTablesToIgnore;
}

void Dummy::ListClear(CheckList list) {
    ListOf(list)->clear();
}

void Dummy::ListAddItem(CheckList list, const std::string& line) {
    auto* item = new QListWidgetItem(Q(line), ListOf(list));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
}

int Dummy::ListCount(CheckList list) const {
    return ListOf(list)->count();
}

std::string Dummy::ListText(CheckList list, int index) const {
    QListWidgetItem* item = ListOf(list)->item(index);
    return item != nullptr ? item->text().toStdString() : std::string();
}

bool Dummy::ListSelected(CheckList list, int index) const {
    QListWidgetItem* item = ListOf(list)->item(index);
    return item != nullptr && item->checkState() == Qt::Checked;
}

bool Dummy::ShowAllDocTicked() const {
    return w_.ChkShowAllDoc->isChecked();
}

bool Dummy::ClearRegistryTicked() const {
    return w_.Chk_CLEAR_REGISTRY->isChecked();
}

void Dummy::SetCaption(const std::string& text) {
    setWindowTitle(Q(text));
}

void Dummy::SetDateX(const std::string& text) {
    w_.DateX->setText(Q(text));
}

void Dummy::SetStatusText(const std::string& text) {
    w_.LblStatus->setText(Q(text));
}

void Dummy::JournalAdd(const std::string& line) {
    w_.ListJournal->addItem(Q(line));
}

void Dummy::JournalClear() {
    w_.ListJournal->clear();
}

void Dummy::MessageBox(int32_t ea, const std::string& text, const std::string& title) {
    QMessageBox::Icon icon = ea == 1 ? QMessageBox::Information : QMessageBox::Critical;
    QMessageBox box(icon, Q(title), Q(text), QMessageBox::Ok, this);
    box.setFont(font());
    box.setWindowIcon(windowIcon());
    box.exec();
}

void Dummy::DoEvents() {
    QCoreApplication::processEvents();
}

ProgressHost* Dummy::PicProgress(int16_t index) {
    return index == 0 ? progressHost_ : nullptr;
}
