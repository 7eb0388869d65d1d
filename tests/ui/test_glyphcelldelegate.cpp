// Cells painted from remembered glyphs must look exactly as QStyledItemDelegate paints
// them: the same pixels for every text, state and font, whether the fast way was
// taken or not. Texts the remembered glyphs cannot place exactly (kerned pairs) and
// texts cut off with an ellipsis must be left to QStyledItemDelegate.
#include <QtTest>

#include <QFontDatabase>
#include <QRawFont>
#include <QProxyStyle>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTextLayout>
#include <QTreeView>

#include "ui/glyphcache.h"
#include "ui/glyphcelldelegate.h"

namespace {
enum class Way { Fast, Styled, Either };
// Focused: selected, current, the view has the focus; SelectedItem: selected where
// only the cell, not its row, is selected, with a style whose selection then covers
// the text only (Fusion's covers the whole cell).
enum class FirstRow { Plain, Selected, Focused, SelectedItem };

// Whether the font moves the second character of the pair when it follows the first.
bool kerned(const QFont& font, const QString& pair)
{
    const QFontMetricsF metrics(font);
    return metrics.horizontalAdvance(pair) != metrics.horizontalAdvance(pair.left(1)) + metrics.horizontalAdvance(pair.mid(1));
}

// Whether the font lacks the character and some other installed font has it.
bool onlyInAnotherFont(const QFont& font, QChar c)
{
    if (QRawFont::fromFont(font).supportsCharacter(c)) return false;
    const QStringList families = QFontDatabase::families();
    return std::any_of(families.begin(), families.end(),
                       [c](const QString& family) { return QRawFont::fromFont(QFont(family)).supportsCharacter(c); });
}

class SelectionAroundTheText : public QProxyStyle {
public:
    SelectionAroundTheText() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        if (hint == SH_ItemView_ShowDecorationSelected) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};
}  // namespace

class TestGlyphCellDelegate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void placesGlyphsAsTheLayoutDoes_data();
    void placesGlyphsAsTheLayoutDoes();
    void samePixelsAsTheStyle_data();
    void samePixelsAsTheStyle();
    void aFontChangeIsShapedAnew();
    void cellsOfAnotherWidthAreMeasuredAnew();
    void sizesAsTheStyleGivesThem();

private:
    // The view's picture with the delegate, and which way its cells went.
    static QImage render(QTreeView* view, QAbstractItemDelegate* delegate);
};

void TestGlyphCellDelegate::initTestCase()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestGlyphCellDelegate::placesGlyphsAsTheLayoutDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("placed");  // by the cache, when the font allows (see below)
    QTest::newRow("a reading") << "-123.45" << true;
    QTest::newRow("ticks") << "1234567890" << true;
    QTest::newRow("a repeated pair") << "1111" << true;
    QTest::newRow("AV, kerned") << "AV" << false;
    QTest::newRow("another font's character") << "1\u02ef2" << false;
    QTest::newRow("a space") << "1 2" << false;
    QTest::newRow("a line break") << "1\n2" << false;
    QTest::newRow("right to left") << "\u05d0\u05d1" << false;
    QTest::newRow("empty") << "" << false;
}

// The cache's run against the one QTextLayout makes of the whole text.
void TestGlyphCellDelegate::placesGlyphsAsTheLayoutDoes()
{
    QFETCH(QString, text);
    QFETCH(bool, placed);
    const QFont font = QApplication::font();
    if (QByteArray(QTest::currentDataTag()) == "AV, kerned" && !kerned(font, text)) QSKIP("the font does not kern AV");
    if (QByteArray(QTest::currentDataTag()) == "another font's character" && !onlyInAnotherFont(font, text.at(1)))
        QSKIP("no other font here draws the character");
    GlyphCache cache(font);
    QGlyphRun run;
    qreal advance = -1;
    QCOMPARE(cache.layOut(text, &run, &advance), placed);
    QCOMPARE(cache.layOut(text, &run, &advance), placed);  // from what it remembers now
    if (!placed) return;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(run.glyphIndexes(), runs[0].glyphIndexes());
    QCOMPARE(run.positions(), runs[0].positions());
    QCOMPARE(run.rawFont(), runs[0].rawFont());
    QCOMPARE(advance, line.naturalTextWidth());
    QCOMPARE(cache.lineHeight(), qRound(line.height()));
}

QImage TestGlyphCellDelegate::render(QTreeView* view, QAbstractItemDelegate* delegate)
{
    view->setItemDelegate(delegate);
    view->doItemsLayout();
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    view->render(&image);
    return image;
}

void TestGlyphCellDelegate::samePixelsAsTheStyle_data()
{
    QTest::addColumn<QStringList>("texts");  // the rows of the one column
    QTest::addColumn<int>("pixelSize");      // 0: the application's font
    QTest::addColumn<int>("firstRow");       // FirstRow
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("way");            // Way, for the texts of all rows
    const QStringList log{"123.45", "-1234", "23.5", "98765432", "0", "-0.07", "359.99"};
    const int fast = int(Way::Fast), styled = int(Way::Styled), either = int(Way::Either);
    const int plain = int(FirstRow::Plain), selected = int(FirstRow::Selected), focused = int(FirstRow::Focused),
              selectedItem = int(FirstRow::SelectedItem);
    QTest::newRow("log cells") << log << 0 << plain << true << fast;
    QTest::newRow("log cells, small") << log << 10 << plain << true << fast;
    QTest::newRow("log cells, large") << log << 23 << plain << true << fast;
    QTest::newRow("a selected cell") << log << 0 << selected << true << fast;
    QTest::newRow("the cell with the focus") << log << 0 << focused << true << fast;
    QTest::newRow("cells selected one by one") << log << 0 << selectedItem << true << either;
    QTest::newRow("a disabled view") << log << 0 << selected << false << fast;
    QTest::newRow("letters") << QStringList{"Heading", "Magnetometer", "x=y+z", "(a,b)"} << 0 << plain << true << either;
    QTest::newRow("AV") << QStringList{"AV"} << 0 << plain << true << styled;
    QTest::newRow("To") << QStringList{"To"} << 0 << plain << true << styled;
    QTest::newRow("too long, elided") << QStringList{"1234567890123456789012345678901234567890.123"} << 0 << plain << true << styled;
    QTest::newRow("a space") << QStringList{"12 34"} << 0 << plain << true << styled;
    QTest::newRow("right to left") << QStringList{"\u05d0\u05d1"} << 0 << plain << true << styled;
    // Drawn from a fallback font where one has it, else as the font's missing glyph.
    QTest::newRow("characters of no font") << QStringList{"1\u4e2d2", "2\u2200"} << 0 << plain << true << either;
    QTest::newRow("another font's character") << QStringList{"1\u02ef2"} << 0 << plain << true << styled;
    QTest::newRow("empty") << QStringList{""} << 0 << plain << true << styled;
}

void TestGlyphCellDelegate::samePixelsAsTheStyle()
{
    QFETCH(QStringList, texts);
    QFETCH(int, pixelSize);
    QFETCH(int, firstRow);
    QFETCH(bool, enabled);
    QFETCH(int, way);

    QStandardItemModel model;
    for (const QString& text : texts) model.appendRow(new QStandardItem(text));
    QTreeView view;
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(true);
    view.setHeaderHidden(true);
    view.resize(210, 200);
    if (pixelSize > 0) {
        QFont font = view.font();
        font.setPixelSize(pixelSize);
        view.setFont(font);
    }
    view.setModel(&model);
    view.setColumnWidth(0, 200);
    // Without the focus no cell has the focus frame, which only the style paints.
    view.setFocusPolicy(firstRow == int(FirstRow::Focused) ? Qt::StrongFocus : Qt::NoFocus);
    SelectionAroundTheText selectionAroundTheText;
    if (firstRow == int(FirstRow::SelectedItem)) {
        view.setStyle(&selectionAroundTheText);
        view.setSelectionBehavior(QAbstractItemView::SelectItems);
    }
    if (firstRow != int(FirstRow::Plain))
        view.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    view.setEnabled(enabled);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    if (firstRow == int(FirstRow::Focused)) {
        view.activateWindow();
        view.setFocus();
        QTRY_VERIFY(view.hasFocus());
    }

    const QByteArray tag = QTest::currentDataTag();
    if ((tag == "AV" || tag == "To") && !kerned(view.font(), texts.first()))
        QSKIP("the font does not kern this pair");
    if (tag == "another font's character" && !onlyInAnotherFont(view.font(), texts.first().at(1)))
        QSKIP("no other font here draws the character");
    GlyphCellDelegate glyphs;
    QStyledItemDelegate styledDelegate;
    const QImage fromGlyphs = render(&view, &glyphs);
    const QImage styled = render(&view, &styledDelegate);
    QCOMPARE(fromGlyphs, styled);
    QCOMPARE(glyphs.fastCells() + glyphs.styledCells(), texts.size());
    // The cell with the focus is the style's: its frame goes over the text.
    if (way == int(Way::Fast)) QCOMPARE(glyphs.styledCells(), firstRow == int(FirstRow::Focused) ? 1 : 0);
    if (way == int(Way::Styled)) QCOMPARE(glyphs.fastCells(), 0);
}

void TestGlyphCellDelegate::aFontChangeIsShapedAnew()
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("123.45")));
    model.appendRow(new QStandardItem(QStringLiteral("-67.8")));
    QTreeView view;
    view.setRootIsDecorated(false);
    view.setHeaderHidden(true);
    view.resize(200, 100);
    view.setFocusPolicy(Qt::NoFocus);
    view.setModel(&model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    GlyphCellDelegate glyphs;
    QStyledItemDelegate styledDelegate;
    render(&view, &glyphs);
    const qint64 fastBefore = glyphs.fastCells();
    QFont font = view.font();
    font.setPixelSize(30);
    view.setFont(font);
    QCOMPARE(render(&view, &glyphs), render(&view, &styledDelegate));
    QVERIFY(glyphs.fastCells() > fastBefore);
}

// The text's place in a cell is remembered by the cell's size: a narrow column after a
// wide one must not draw the wide one's whole text where the style would cut it short.
void TestGlyphCellDelegate::cellsOfAnotherWidthAreMeasuredAnew()
{
    QStandardItemModel model(2, 2);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            model.setItem(row, column, new QStandardItem(QStringLiteral("12345678.9")));
    QTreeView view;
    view.setRootIsDecorated(false);
    view.setHeaderHidden(true);
    view.setFocusPolicy(Qt::NoFocus);
    view.resize(260, 100);
    view.setModel(&model);
    view.setColumnWidth(0, 200);
    view.setColumnWidth(1, 30);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    GlyphCellDelegate glyphs;
    QStyledItemDelegate styledDelegate;
    QCOMPARE(render(&view, &glyphs), render(&view, &styledDelegate));
    QVERIFY(glyphs.fastCells() > 0);
}

// Sizes remembered by text must still follow everything else a cell's size depends
// on: its font, its icon, the column's width for wrapped text, a size the model gives.
void TestGlyphCellDelegate::sizesAsTheStyleGivesThem()
{
    QStandardItemModel model(6, 1);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("123.45")));
    model.setItem(1, 0, new QStandardItem(QStringLiteral("123.45")));
    QFont big = QApplication::font();
    big.setPixelSize(30);
    model.item(1)->setFont(big);
    model.setItem(2, 0, new QStandardItem(QStringLiteral("123.456")));
    QPixmap icon(40, 40);
    icon.fill(Qt::red);
    model.setItem(3, 0, new QStandardItem(QIcon(icon), QStringLiteral("123.45")));
    model.setItem(4, 0, new QStandardItem(QStringLiteral("a long text that wraps in a narrow column")));
    model.setItem(5, 0, new QStandardItem(QStringLiteral("123.45")));
    model.item(5)->setSizeHint(QSize(77, 33));
    QTreeView view;
    view.setModel(&model);
    GlyphCellDelegate glyphs;
    QStyledItemDelegate styled;
    // Asked in turn and again, as layouts ask, with the option a view gives.
    for (bool wrap : {false, true}) {
        view.setWordWrap(wrap);
        for (int width : {300, 80}) {
            for (int pass = 0; pass < 2; ++pass)
                for (int row = 0; row < model.rowCount(); ++row) {
                    QStyleOptionViewItem option;
                    option.initFrom(&view);
                    option.widget = &view;
                    option.rect = QRect(0, 0, width, 20);
                    if (wrap) option.features |= QStyleOptionViewItem::WrapText;
                    const QModelIndex index = model.index(row, 0);
                    QCOMPARE(glyphs.sizeHint(option, index), styled.sizeHint(option, index));
                }
        }
    }
    // The same text in the view's new font.
    QFont font = view.font();
    font.setPixelSize(24);
    view.setFont(font);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    QCOMPARE(glyphs.sizeHint(option, model.index(0, 0)), styled.sizeHint(option, model.index(0, 0)));
}

QTEST_MAIN(TestGlyphCellDelegate)
#include "test_glyphcelldelegate.moc"
