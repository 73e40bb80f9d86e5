/*
 * Checks that renderXslt stops a document or stylesheet from reaching other files. An external
 * entity in the XML, xsl:include or xsl:import of another stylesheet, and a document() call must
 * all leave the secret text out of the output, and the error must name what was refused. The
 * second slot checks that renderXsltApart looks for cvrender next to the running program. It
 * hard-links the test binary into a fresh folder with no renderer and reruns that one slot from
 * there with CORVISENT_TEST_LINKED set. The inner run makes the real check, and the outer run only
 * requires that it exits with 0.
 */
#include <QProcess>
#include <QTest>
#include <unistd.h>

#include "platform/pagerender.h"
#include "platform/xslt.h"
#include "support/finish.h"
#include "support/testenv.h"

namespace {
// Header and footer that turn a template body into a minimal XSLT 1.0 stylesheet.
const QByteArray kStylesheetStart =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">";
const QByteArray kStylesheetEnd = "</xsl:stylesheet>";
} // namespace

// Pages rendered from documents that try to reach beyond themselves.
class TestXslt : public QObject {
    Q_OBJECT

private slots:
    void documentsReachNoFileOrAddress() {
        QTemporaryDir dir;
        const QString secret = dir.filePath("secret.xml");
        QVERIFY(writeWholeFile(secret, "<s>top secret</s>"));
        const QString url = QUrl::fromLocalFile(secret).toString();
        // The entity is used both in the title and in a sensor name, so a leak through either part
        // of the page would be caught.
        const QByteArray xml = "<?xml version=\"1.0\"?><!DOCTYPE corvisent [<!ENTITY s SYSTEM \"" + url.toUtf8() +
                               "\">]><corvisent><title><TxtTitle>&s;</TxtTitle></title>"
                               "<sensor><type>T</type><name>&s;</name></sensor></corvisent>";
        const platform::XsltPage page = platform::renderXslt(xml, CORVISENT_ASSETS_DIR "/cvman.xsl");
        QVERIFY(!page.output.contains("top secret"));

        // A stylesheet takes in no other stylesheet file.
        const QString other = dir.filePath("other.xsl");
        const QString otherUrl = QUrl::fromLocalFile(other).toString();
        QVERIFY(writeWholeFile(
            other, kStylesheetStart + "<xsl:template name=\"s\">top secret</xsl:template>" + kStylesheetEnd));
        // Each stylesheet pulls in other.xsl and calls its template s, so "top secret" can only
        // appear in the output if the include or import was followed.
        for (const QByteArray element : {"include", "import"}) {
            const QString style = dir.filePath(element + ".xsl");
            QVERIFY(
                writeWholeFile(style, kStylesheetStart + "<xsl:" + element + " href=\"" + otherUrl.toUtf8() +
                                          "\"/><xsl:template match=\"/\"><p><xsl:call-template name=\"s\"/>"
                                          "</p></xsl:template>" +
                                          kStylesheetEnd));
            const platform::XsltPage taken = platform::renderXslt("<a/>", style);
            QVERIFY2(!taken.ok() && !taken.output.contains("top secret"), element.constData());
            QCOMPARE(taken.error, otherUrl + " may not be read");
        }

        // A stylesheet may neither read a file nor write one; the refusal is the reason given.
        const QString style = dir.filePath("style.xsl");
        QVERIFY(writeWholeFile(style, kStylesheetStart +
                                          "<xsl:template match=\"/\"><p><xsl:value-of select=\"document('" +
                                          url.toUtf8() + "')\"/></p></xsl:template>" + kStylesheetEnd));
        const platform::XsltPage read = platform::renderXslt("<a/>", style);
        QVERIFY2(!read.ok() && !read.output.contains("top secret"), qPrintable(read.error));
        // For document() the error names the local path, while for include and import it names the
        // file URL.
        QCOMPARE(read.error, secret + " may not be read");
    }

    // The page renderer is the one beside the program: this test program, linked into a folder
    // without one, renders nothing and names the renderer it looked for there.
    void rendererIsTheOneBesideTheProgram() {
        const QString here = QCoreApplication::applicationDirPath();
        if (qEnvironmentVariableIsSet("CORVISENT_TEST_LINKED")) {
            const auto page = finish(platform::renderXsltApart("<a/>", CORVISENT_ASSETS_DIR "/cvman.xsl"));
            QCOMPARE(page.error, "the page renderer " + here + "/cvrender cannot be started");
            return;
        }
        // Created inside the program's own directory because a hard link cannot cross filesystems.
        QTemporaryDir folder(here + "/linked-XXXXXX");
        const QString linked = folder.filePath("linked");
        // A hard link, not a copy, so the child's applicationDirPath is this folder, which has no
        // cvrender.
        QVERIFY(::link(qPrintable(QCoreApplication::applicationFilePath()), qPrintable(linked)) == 0);
        QProcess run;
        // Switches the child run into the early-return branch above.
        run.setEnvironment(QProcess::systemEnvironment() << "CORVISENT_TEST_LINKED=1");
        // Naming the slot as the argument makes the child run only this test.
        run.start(linked, {"rendererIsTheOneBesideTheProgram"});
        QVERIFY(run.waitForFinished(60000));
        QVERIFY2(run.exitCode() == 0, run.readAllStandardOutput().constData());
    }
};

QTEST_MAIN(TestXslt)
#include "tst_xslt.moc"
