// A big reading drawn from glyph pictures must look as QLabel draws it: the same
// pixels, give or take a level of blending, for every text, alignment, colour and
// size; and anything the pictures cannot show exactly is left to QLabel.
#include <QtTest>

#include <QStyleFactory>

#include "ui/glyphpicturelabel.h"

namespace {

QFont pixelFont(int pixels, bool bold)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void setUp(QLabel& label, const QString& text, const QFont& font, Qt::Alignment alignment, const QColor& colour,
           QSize size)
{
    label.setFont(font);
    label.setAlignment(alignment);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colour);
    label.setPalette(palette);
    label.resize(size);
    label.setText(text);
}

// The label alone on a background, through a painter that may scale.
QImage picture(QLabel& label, qreal scale = 1)
{
    QImage image((QSizeF(label.size()) * scale).toSize(), QImage::Format_RGB32);
    image.fill(QColor(212, 208, 200));
    QPainter painter(&image);
    painter.scale(scale, scale);
    label.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                                qAbs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

int inkedPixels(const QImage& image)
{
    const QRgb background = QColor(212, 208, 200).rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) != background;
    return count;
}

}  // namespace

class TestGlyphPictureLabel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void samePixelsAsQLabel_data();
    void samePixelsAsQLabel();
    void eachGlyphPicturedOnce();
    void otherwiseQLabelDraws_data();
    void otherwiseQLabelDraws();
};

void TestGlyphPictureLabel::initTestCase()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestGlyphPictureLabel::samePixelsAsQLabel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QSize>("size");

    const QFont reading = pixelFont(80, true);
    const int centred = Qt::AlignHCenter | Qt::AlignVCenter;
    // The Test tab's heading: 80 pixels bold, centred in 240 x 80, black, yellow on the
    // contrast background, grey when no heading comes in.
    QTest::newRow("heading, black") << "000.0" << reading << centred << QColor(Qt::black) << QSize(240, 80);
    QTest::newRow("heading, contrast") << "359.9" << reading << centred << QColor(255, 255, 0) << QSize(240, 80);
    QTest::newRow("heading, no reading") << "---.-" << reading << centred << QColor(128, 128, 128) << QSize(240, 80);
    QTest::newRow("mils") << "6399" << reading << centred << QColor(Qt::black) << QSize(240, 80);
    // Odd sizes put the text half a pixel over; other alignments, sizes and weights.
    QTest::newRow("odd size, centred") << "127.4" << reading << centred << QColor(Qt::black) << QSize(241, 81);
    QTest::newRow("right, bottom") << "-12.5" << reading << int(Qt::AlignRight | Qt::AlignBottom)
                                   << QColor(20, 60, 200) << QSize(263, 97);
    QTest::newRow("left, top") << "88" << pixelFont(100, false) << int(Qt::AlignLeft | Qt::AlignTop)
                               << QColor(Qt::black) << QSize(200, 120);
    QTest::newRow("one digit, small") << "7" << pixelFont(70, false) << centred << QColor(Qt::darkGreen)
                                      << QSize(75, 70);
    // Below 64 pixels Qt draws from its own glyph cache: the Accuracy tab's heading (60
    // pixels bold, centred) and the data log's (13 pixels, right-aligned).
    QTest::newRow("60 px bold") << "271.3" << pixelFont(60, true) << int(Qt::AlignCenter) << QColor(Qt::black)
                                << QSize(330, 68);
    QTest::newRow("13 px, right") << "271.35" << pixelFont(13, false) << int(Qt::AlignRight | Qt::AlignVCenter)
                                  << QColor(Qt::black) << QSize(50, 20);
    QTest::newRow("13 px, grey") << "-0.05" << pixelFont(13, false) << int(Qt::AlignRight | Qt::AlignVCenter)
                                 << QColor(128, 128, 128) << QSize(51, 21);
}

void TestGlyphPictureLabel::samePixelsAsQLabel()
{
    QFETCH(QString, text);
    QFETCH(QFont, font);
    QFETCH(int, alignment);
    QFETCH(QColor, colour);
    QFETCH(QSize, size);

    QLabel plain;
    GlyphPictureLabel pictured;
    setUp(plain, text, font, Qt::Alignment(alignment), colour, size);
    setUp(pictured, text, font, Qt::Alignment(alignment), colour, size);
    const QImage expected = picture(plain);
    const QImage actual = picture(pictured);
    QVERIFY(pictured.paintedFromPictures());
    QVERIFY(inkedPixels(expected) > 40);
    // Blending a picture over the background rounds once more than filling the
    // outline over it, and an edge pixel's share can come out a little otherwise:
    // three levels at most. Glyphs a 64th of a pixel off differ by four or more.
    const int difference = largestDifference(expected, actual);
    QVERIFY2(difference <= 3, qPrintable(QStringLiteral("differs by %1 levels").arg(difference)));
}

void TestGlyphPictureLabel::eachGlyphPicturedOnce()
{
    GlyphPictureLabel label;
    setUp(label, "000.0", pixelFont(80, true), Qt::AlignCenter, Qt::black, QSize(240, 80));
    picture(label);
    const int first = label.picturesMade();
    // Two glyphs: "." once, "0" once for each place between pixels it falls on.
    QVERIFY2(first >= 2 && first <= 5, qPrintable(QString::number(first)));
    picture(label);
    QCOMPARE(label.picturesMade(), first);
    // Every heading in tenths shows a few dozen pictures in all, not one per paint.
    for (int tenths = 0; tenths < 3600; tenths += 7) {
        label.setText(QString::number(tenths / 10.0, 'f', 1).rightJustified(5, u'0'));
        picture(label);
    }
    // The same five places for every such heading: eleven glyphs at five places at most.
    const int all = label.picturesMade();
    QVERIFY2(all <= 11 * 5, qPrintable(QString::number(all)));
    // A new colour is drawn anew.
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, Qt::yellow);
    label.setPalette(palette);
    label.setText("000.0");
    picture(label);
    QVERIFY(label.picturesMade() > all);
}

void TestGlyphPictureLabel::otherwiseQLabelDraws_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("change");
    QTest::addColumn<qreal>("scale");
    enum { None, Disabled, WordWrap, Margin, Frame };
    QTest::newRow("rich text") << "<b>123</b>" << int(None) << 1.0;
    QTest::newRow("a space") << "12 3" << int(None) << 1.0;
    QTest::newRow("two lines") << "12\n3" << int(None) << 1.0;
    QTest::newRow("disabled") << "123" << int(Disabled) << 1.0;
    QTest::newRow("word wrap") << "123" << int(WordWrap) << 1.0;
    QTest::newRow("a margin") << "123" << int(Margin) << 1.0;
    QTest::newRow("a frame") << "123" << int(Frame) << 1.0;
    QTest::newRow("scaled") << "123" << int(None) << 1.5;
}

void TestGlyphPictureLabel::otherwiseQLabelDraws()
{
    QFETCH(QString, text);
    QFETCH(int, change);
    QFETCH(qreal, scale);

    QLabel plain;
    GlyphPictureLabel pictured;
    for (QLabel* label : {&plain, static_cast<QLabel*>(&pictured)}) {
        setUp(*label, text, pixelFont(80, true), Qt::AlignCenter, Qt::black, QSize(240, 180));
        switch (change) {
        case 1: label->setEnabled(false); break;
        case 2: label->setWordWrap(true); break;
        case 3: label->setMargin(3); break;
        case 4: label->setFrameStyle(QFrame::Box | QFrame::Plain); break;
        default: break;
        }
    }
    const QImage expected = picture(plain, scale);
    QCOMPARE(picture(pictured, scale), expected);
    QVERIFY(!pictured.paintedFromPictures());
    QVERIFY(inkedPixels(expected) > 200);
}

QTEST_MAIN(TestGlyphPictureLabel)
#include "test_glyphpicturelabel.moc"
