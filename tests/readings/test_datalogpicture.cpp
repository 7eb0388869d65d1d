// The data log table draws its cells from remembered glyphs (GlyphCellDelegate): with
// rows streaming in, the table must look exactly as Qt's own item painting draws it,
// selected row included.
#include <QtTest>

#include "loggerwindow.h"
#include "ui/glyphcelldelegate.h"

class TestDataLogPicture : public QObject {
    Q_OBJECT
private slots:
    void sameAsQtsOwnCellPainting();
};

void TestDataLogPicture::sameAsQtsOwnCellPainting()
{
    LoggerWindow lw;
    WdwMain& w = *lw.w;
    w.show();
    w.TabMain->setCurrentIndex(4);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    lw.selectWords({0, 1, 2});
    for (int r = 0; r < 40; ++r) {
        const QByteArray sentence = QStringLiteral("$C%1X%2Y%3Z%4T%5*00\r\n")
                                        .arg(100 + r * 5.3, 0, 'f', 1)
                                        .arg(-10 - r * 0.7, 0, 'f', 1)
                                        .arg(40 + r * 1.3, 0, 'f', 1)
                                        .arg(-70 - r * 0.5, 0, 'f', 1)
                                        .arg(20 + r * 0.1, 0, 'f', 1)
                                        .toLatin1();
        lw.log(sentence, 1000 + r * 7);
    }
    QTRY_COMPARE(lw.model()->rowCount(), 40);
    QTreeView* view = w.dataLoggerTab()->ListDataLog;
    view->selectionModel()->select(lw.model()->index(35, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollToBottom();

    auto* glyphs = dynamic_cast<GlyphCellDelegate*>(view->itemDelegate());
    QVERIFY(glyphs);
    auto picture = [view] {
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        view->render(&image);
        return image;
    };
    const QImage fromGlyphs = picture();
    // In the module's raw mode some cells hold letters ("-78.9T21.5") or nothing; the
    // ticks and the numbers before them are drawn from remembered glyphs.
    QVERIFY(glyphs->fastCells() > 2 * 15);
    if (qEnvironmentVariableIsSet("DATALOG_PICTURE")) fromGlyphs.save(qEnvironmentVariable("DATALOG_PICTURE"));
    QStyledItemDelegate styled;
    view->setItemDelegate(&styled);
    QCOMPARE(fromGlyphs, picture());
    view->setItemDelegate(glyphs);
}

QTEST_MAIN(TestDataLogPicture)
#include "test_datalogpicture.moc"
