/*
 * Checks the HTML report from its parts up to the finished page. Escaping, the passages above a
 * limit and the history drawing are tested with made-up data; after that the tool writes whole
 * pages, which are searched as text or opened in headless Chromium. The browser wrapper gives each
 * run the same profile and the same net log file, so a page's requests are to be read right after
 * the run they belong to. The last tests cover runs without a measured file, report paths that
 * cannot be written and runs split into shares.
 */
#include "AudioFileFolder.h"
#include "reporting/HtmlFileEntry.h"
#include "reporting/HtmlReport.h"
#include "reporting/HtmlText.h"
#include "reporting/ReportDrawing.h"

#include <juce_graphics/juce_graphics.h>

#include <unistd.h>

TEST (HtmlText, FileNamesAreTextNeverMarkup)
{
    struct Case { const char* name; const char* escaped; };
    // The last name already looks escaped and must be escaped again, or the page would show
    // "&.wav" for a file called "&amp;.wav". The ampersand must also not be replaced after the
    // other characters: "<" would end up as "&amp;lt;".
    const Case cases[] {
        { "plain.wav", "plain.wav" },
        { "<script>alert(1)</script>.wav", "&lt;script&gt;alert(1)&lt;/script&gt;.wav" },
        { "Tom & Jerry \"final\" 'mix'.wav", "Tom &amp; Jerry &quot;final&quot; &#39;mix&#39;.wav" },
        { "&amp;.wav", "&amp;amp;.wav" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (HtmlText::escape (c.name), c.escaped);
        // The bdi element keeps a name written right to left from reordering the text around it.
        EXPECT_EQ (HtmlText::fileName (c.name), juce::String ("<bdi>") + c.escaped + "</bdi>");
    }
}

TEST (HtmlFileEntry, PassagesAboveALimitJoinTheirStepsAndKeepTheirHighest)
{
    // Just the time and the true peak vary. Both loudness values stay at -20, which the last check
    // relies on.
    const auto point = [] (double seconds, float truePeak) { return HistoryPoint { seconds, -20.0f, -20.0f, truePeak }; };
    const std::vector<HistoryPoint> history { point (0.1, -3.0f), point (0.2, -0.5f), point (0.3, 0.2f), point (0.4, -2.0f),
                                              point (0.5, -0.96f), point (0.6, -1.0f) };

    // Each point closes a step of 0.1 s, so a passage starts one step before its first point.
    // Those at 0.2 and 0.3 s join into 0.1 to 0.3 s, and -0.96 at 0.5 s makes a second passage
    // from 0.4 s. The -1.0 at 0.6 s equals the limit and does not count as above it.
    const auto measured = HtmlFileEntry::passagesAbove (history, &HistoryPoint::truePeakDbtp, -1.0f, false);
    ASSERT_EQ (measured.size(), 2u);
    EXPECT_NEAR (measured[0].startSeconds, 0.1, 1e-9);
    EXPECT_NEAR (measured[0].endSeconds, 0.3, 1e-9);
    EXPECT_EQ (measured[0].highest, 0.2f);
    EXPECT_NEAR (measured[1].startSeconds, 0.4, 1e-9);

    // As shown, -0.96 reads -1.0: not above a limit of -1.
    EXPECT_EQ (HtmlFileEntry::passagesAbove (history, &HistoryPoint::truePeakDbtp, -1.0f, true).size(), 1u);
    EXPECT_TRUE (HtmlFileEntry::passagesAbove (history, &HistoryPoint::shortTermLufs, -18.0f, true).empty());
}

// An hour's history is drawn in a few columns per pixel: the page stays small
// however long the file, and an over of a single 100 ms step still shows.
TEST (ReportDrawing, HistoryIsThinnedToTheScreenAndKeepsItsPeaks)
{
    // 36000 steps of 0.1 s make one hour. Step 20000, at 2000 s, is the single one above the
    // ceiling; an average over neighbouring steps would lose it.
    std::vector<HistoryPoint> history;
    for (int k = 1; k <= 36000; ++k)
        history.push_back ({ k / 10.0, -30.0f + (float) (k % 7), -25.0f, k == 20000 ? 2.0f : -12.0f });

    ReportDrawing::Marks marks;
    marks.targetLufs = -23.0f;
    marks.toleranceLu = 1.0f;
    const auto svg = ReportDrawing::history (history, marks);

    // Fewer bytes than there are history points, which a drawing of each step could not reach.
    EXPECT_LT (svg.getNumBytesAsUTF8(), 20000u);
    EXPECT_TRUE (svg.contains ("class=\"band\""));
    EXPECT_TRUE (svg.contains ("class=\"ceiling\""));
    EXPECT_TRUE (svg.contains (">1:00:00<")) << "the time axis ends at the file's end, in h:mm:ss";

    // +2 dBTP lies 1/63 of the plot below its top at +3: y = 10 + 262 / 63.
    const auto truePeakPath = svg.fromFirstOccurrenceOf ("class=\"true-peak\" d=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    // 262 / 63 is 4.16, so y is 14.16, printed as 14.2. The spaces around it keep a value such as
    // 114.2 from matching. A change to the plot's height, margin or scale changes this number.
    EXPECT_TRUE (truePeakPath.contains (" 14.2 ")) << "the single loud step survives the thinning";
}

namespace
{
    /** Debian's Chromium, headless, with a profile, home and caches of its own
        in a scratch folder, no proxy reachable and every network request it
        makes written to a net log. */
    struct Chromium
    {
        explicit Chromium (const juce::File& scratchFolder)
            : scratch (scratchFolder)
        {
            scratch.createDirectory();
        }

        // Runs one browser process for the page and returns what it prints. The result is empty if
        // the process cannot be started, so callers have to check the text for what they expect.
        juce::String run (const juce::StringArray& options, const juce::File& page)
        {
            // env sets the variables for this one command, since juce::ChildProcess has no way to
            // pass an environment.
            juce::StringArray command { "/usr/bin/env", "HOME=" + scratch.getFullPathName(),
                                        "XDG_CONFIG_HOME=" + scratch.getFullPathName() + "/config",
                                        "XDG_CACHE_HOME=" + scratch.getFullPathName() + "/cache",
                                        "chromium", "--headless", "--disable-gpu", "--no-first-run",
                                        "--user-data-dir=" + scratch.getChildFile ("profile").getFullPathName(),
                                        "--disable-background-networking", "--disable-component-update",
                                        "--disable-sync", "--disable-domain-reliability", "--no-default-browser-check",
                                        "--proxy-server=127.0.0.1:9",
                                        "--log-net-log=" + netLog().getFullPathName() };
            // Chromium refuses to start as root with its sandbox on, which is the usual case in a
            // container.
            if (::geteuid() == 0)
                command.add ("--no-sandbox");

            command.addArray (options);
            command.add (juce::URL (page).toString (false));

            juce::ChildProcess process;
            // Takes standard output alone, so that the browser's messages on standard error do not
            // mix with the page text of --dump-dom.
            if (! process.start (command, juce::ChildProcess::wantStdOut))
                return {};

            // Reading comes before waiting: a process that fills its output pipe stops until
            // someone reads it, and would never finish. The 60 seconds therefore limit the exit
            // after the output has ended, not the whole run.
            auto output = process.readAllProcessOutput();
            process.waitForProcessToFinish (60000);
            return output;
        }

        juce::File netLog() const { return scratch.getChildFile ("net-log.json"); }

        /** The addresses the page asked for, as the net log records them: the
            requests made for the page's own site (file://), which leaves out
            the browser's own (updates, accounts) that it makes for no page. */
        juce::StringArray pageRequests() const
        {
            const auto log = juce::JSON::parse (netLog());
            // Events carry their type as a number, and the log's own table of constants gives the
            // number for the name.
            const auto startJob = log["constants"]["logEventTypes"]["URL_REQUEST_START_JOB"];

            // An entry is returned instead of an empty list, because the caller takes an empty
            // list as proof that nothing was requested.
            if (! log.isObject() || startJob.isVoid())
                return { "(no readable net log)" };

            juce::StringArray addresses;

            if (const auto* events = log["events"].getArray())
                for (const auto& event : *events)
                {
                    const auto& params = event["params"];
                    const auto address = params["url"].toString();

                    if (event["type"] == startJob && params["network_isolation_key"].toString().startsWith ("file:")
                        && ! address.startsWith ("file:") && ! address.startsWith ("data:"))
                        addresses.addIfNotAlreadyThere (address);
                }

            return addresses;
        }

        juce::File scratch;
    };

    int countOf (const juce::String& text, const juce::String& part)
    {
        int count = 0;
        // The search goes on one character after each match, so overlapping matches count: "aa" is
        // found twice in "aaa".
        for (auto at = text.indexOf (part); at >= 0; at = text.indexOf (at + 1, part))
            ++count;
        return count;
    }

    // Two channels with the same 1000 Hz sine. A sine's power is 3 dB below its peak and the
    // second channel adds 3 dB, so the loudness in LUFS is about the peak in dBFS: 0.158 gives -16
    // for both, 0.5 gives -6.
    juce::AudioBuffer<float> sineAt (float amplitude, double rate, double seconds)
    {
        juce::AudioBuffer<float> audio (2, (int) (rate * seconds));
        for (int c = 0; c < 2; ++c)
            for (int f = 0; f < audio.getNumSamples(); ++f)
                audio.setSample (c, f, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * f / rate));
        return audio;
    }
}

// The page of a run opened in a real browser: the names (one meant as
// markup, one written right to left) shown as text, the verdicts, the overs
// at their times, a history drawing per measured file, no request to any
// address, a picture that is not blank, and a PDF of one page per file.
TEST_F (AudioFileFolder, ReportPageOpensInChromiumAndPrintsAPagePerFile)
{
    const double rate = 48000.0;
    writeWav ("pass.wav", sineAt (0.158f, rate, 12.0), rate); // -16 dBFS: -16 LUFS

    // Too loud, with two clicks far above the ceiling at 2.05 s and 5.05 s.
    auto loud = sineAt (0.5f, rate, 12.0);
    // A click is a single sample, at about frame 98400 for 2.05 s. It lies in the middle of a 0.1
    // s step, so the page should list it as 2.0 to 2.1 s.
    for (const double seconds : { 2.05, 5.05 })
        for (int c = 0; c < 2; ++c)
            loud.setSample (c, (int) (seconds * rate), 0.99f);
    const juce::String markupName ("<img src=x onerror=alert(1)> & \"quotes\" 'too'.wav");
    writeWav (markupName, loud, rate);

    // The bytes are passed as UTF-8 explicitly, because a juce::String made from a plain char
    // pointer expects ASCII.
    const auto rightToLeft = juce::String (juce::CharPointer_UTF8 ("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.wav"));
    writeWav (rightToLeft, sineAt (0.158f, rate, 12.0), rate);
    folder.getChildFile ("broken.wav").replaceWithText ("RIFF, but nothing of a WAV file");

    const auto page = folder.getChildFile ("report").getChildFile ("qc.html");
    // The folder has to exist before the run: a report path inside a missing folder is a usage
    // error, as a later test checks.
    page.getParentDirectory().createDirectory();
    const auto run = runTool ({ "--quiet", "--preset", "voice", "--report", page.getFullPathName(), folder.getFullPathName() });
    // One file misses the target and one is unreadable; either calls for exit code 1.
    EXPECT_EQ (run.exitCode, 1) << run.output;
    ASSERT_TRUE (page.existsAsFile());

    const auto html = page.loadFileAsString();
    EXPECT_FALSE (html.contains ("http:") || html.contains ("https:") || html.contains ("src=\"//"))
        << "the page names no address outside itself";

    // Created after the tool's run, so the browser's own files are not in the folder while it is
    // searched for audio.
    Chromium chromium (folder.getChildFile ("chromium"));
    const auto dom = chromium.run ({ "--dump-dom" }, page);
    ASSERT_TRUE (dom.contains ("</html>")) << dom.substring (0, 500);

    // This is the browser's own writing of the parsed text, which escapes the angle brackets and
    // the ampersand but leaves quotes as they are. It therefore differs from what HtmlText::escape
    // puts into the file.
    EXPECT_TRUE (dom.contains ("/&lt;img src=x onerror=alert(1)&gt; &amp; \"quotes\" 'too'.wav</bdi>")) << "shown as text";
    EXPECT_FALSE (dom.contains ("<img")) << "no element comes from a file name";
    EXPECT_TRUE (dom.contains ("/" + rightToLeft + "</bdi>"));
    EXPECT_TRUE (dom.contains ("<tr data-kind=\"pass\">"));
    EXPECT_TRUE (dom.contains ("<tr data-kind=\"fail\">"));
    EXPECT_TRUE (dom.contains ("<tr data-kind=\"unreadable\">"));
    EXPECT_TRUE (dom.contains (">2 PASS<") && dom.contains (">1 FAIL<") && dom.contains (">1 not readable<"));
    EXPECT_TRUE (dom.contains ("<div id=\"tools\">")) << "the script ran and showed the filter";
    // broken.wav has a row in the table but nothing to draw, so four files give three drawings.
    EXPECT_EQ (countOf (dom, "<svg class=\"history\""), 3) << "one history drawing per measured file";
    EXPECT_TRUE (dom.contains ("<li>0:00:02.0 to 0:00:02.1, up to ")) << "the first over at its time";
    EXPECT_TRUE (dom.contains ("<li>0:00:05.0 to 0:00:05.1, up to "));
    EXPECT_TRUE (dom.contains ("LU too loud"));
    EXPECT_TRUE (chromium.pageRequests().isEmpty()) << chromium.pageRequests().joinIntoString (" ");

    const auto screenshot = folder.getChildFile ("page.png");
    chromium.run ({ "--screenshot=" + screenshot.getFullPathName(), "--window-size=1200,1400", "--hide-scrollbars" }, page);
    const auto picture = juce::ImageFileFormat::loadFrom (screenshot);
    ASSERT_TRUE (picture.isValid());
    // Looks at each seventh pixel both ways, about 34400 of them at 1200 by 1400. A blank window
    // would give one colour or a few.
    std::set<juce::uint32> colours;
    for (int y = 0; y < picture.getHeight(); y += 7)
        for (int x = 0; x < picture.getWidth(); x += 7)
            colours.insert (picture.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 20u) << "the screenshot shows the page, not a blank window";

    const auto pdf = folder.getChildFile ("page.pdf");
    chromium.run ({ "--print-to-pdf=" + pdf.getFullPathName(), "--no-pdf-header-footer" }, page);
    juce::ChildProcess pdfinfo;
    ASSERT_TRUE (pdfinfo.start (juce::StringArray { "pdfinfo", pdf.getFullPathName() }));
    const auto info = pdfinfo.readAllProcessOutput();
    // One page for the summary and three for the measured files; the unreadable one gets none. The
    // spaces are those pdfinfo prints.
    EXPECT_TRUE (info.contains ("Pages:           4")) << "the summary, then one page per measured file\n" << info;
}

// The check of the net log above can fail: a page that loads an image from
// elsewhere shows that request in it.
TEST_F (AudioFileFolder, ChromiumNetLogRecordsARequestToAnotherAddress)
{
    const auto page = folder.getChildFile ("elsewhere.html");
    page.replaceWithText ("<!DOCTYPE html><html><body><img src=\"http://192.0.2.7/logo.png\"></body></html>");

    Chromium chromium (folder.getChildFile ("chromium"));
    // The image cannot load, since the proxy setting leads nowhere, but the start of the request
    // is logged all the same.
    chromium.run ({ "--dump-dom" }, page);
    EXPECT_EQ (chromium.pageRequests(), juce::StringArray ("http://192.0.2.7/logo.png"));
}

TEST_F (AudioFileFolder, RunWithoutAReadableFileStillWritesItsPage)
{
    folder.getChildFile ("broken.wav").replaceWithText ("not audio");
    const auto page = folder.getChildFile ("qc.html");

    const auto run = runTool ({ "--quiet", "--report", page.getFullPathName(), folder.getChildFile ("broken.wav").getFullPathName() });
    EXPECT_EQ (run.exitCode, 1);

    const auto html = page.loadFileAsString();
    EXPECT_TRUE (html.contains ("No file could be measured."));
    EXPECT_TRUE (html.contains (">1 not readable<"));
    EXPECT_TRUE (html.contains (">0 measured<"));
    // The space before PASS matches a count such as ">2 PASS<", the form in which a run with a
    // target shows its verdicts.
    EXPECT_FALSE (html.contains (" PASS<")) << "no verdicts are counted without a target";
    EXPECT_TRUE (html.contains ("<tr data-kind=\"unreadable\">"));
    EXPECT_TRUE (html.contains ("Measured without a target"));
}

// A report that cannot be written is a usage error found before anything is measured.
TEST_F (AudioFileFolder, UnwritableReportPathIsAUsageError)
{
    const auto file = writeWav ("a.wav", sineAt (0.1f, 48000.0, 1.0), 48000.0);

    // One path lies in a folder that does not exist, the other is itself a folder; neither can be
    // opened as a file.
    for (const auto& path : { folder.getChildFile ("no-such-folder/qc.html").getFullPathName(), folder.getFullPathName() })
    {
        const auto run = runTool ({ "--report", path, "--json", file.getFullPathName() });
        EXPECT_EQ (run.exitCode, 2) << path;
        EXPECT_TRUE (run.output.contains ("--report")) << run.output;
        // With --json a measured file would print an object beginning with this text.
        EXPECT_FALSE (run.output.contains ("{\"file\"")) << "nothing was measured";
    }
}

// Each share of a run over several machines writes a page of its own files,
// which says it is a share.
TEST_F (AudioFileFolder, EachShareWritesItsOwnPage)
{
    for (const char* name : { "a.wav", "b.wav", "c.wav" })
        writeWav (name, sineAt (0.1f, 48000.0, 1.0), 48000.0);

    for (const auto& share : { juce::String ("1/2"), juce::String ("2/2") })
    {
        // A slash cannot be part of a file name, so just the number before it is used: "1/2" gives
        // qc-1.html.
        const auto page = folder.getChildFile ("qc-" + share.upToFirstOccurrenceOf ("/", false, false) + ".html");
        const auto run = runTool ({ "--quiet", "--shard", share, "--report", page.getFullPathName(), folder.getFullPathName() });
        EXPECT_EQ (run.exitCode, 0) << run.output;

        const auto html = page.loadFileAsString();
        const bool first = share == "1/2";
        EXPECT_TRUE (html.contains ("The files of share " + juce::String (first ? 1 : 2) + " of 2 only"));
        // The files are dealt out in turn by name: a.wav and c.wav go to share 1 and b.wav to
        // share 2. The checks run both ways, so a file measured in both shares or in neither
        // fails.
        EXPECT_EQ (html.contains ("/a.wav</bdi>"), first);
        EXPECT_EQ (html.contains ("/b.wav</bdi>"), ! first);
        EXPECT_EQ (html.contains ("/c.wav</bdi>"), first);
        EXPECT_TRUE (html.contains (first ? "2 files: " : "1 file: "));
    }
}
