/*
 * Gathers page entries in memory and turns them into one HTML page. Entries are appended in the
 * order they are to appear, and nothing is written until the page is asked for, so they must be
 * added before that. Writing to a file wraps writing to a stream, which puts out the head with the
 * styles, the header, the table, the sections and then the script. The table and the sections walk
 * the same entry list, and an entry's index there ties its row to its section.
 */
#include "HtmlReport.h"

#include "HtmlText.h"
#include "ResultFormatter.h"

#include <algorithm>

namespace
{
    // The class names and ids here are the ones that the page's writers and the drawings put in
    // their markup, so a rename has to be made on both sides. content-visibility lets a browser
    // skip the layout of sections off screen, with 1250px as their assumed height; the print rules
    // turn it off so that sections print in full.
    const char* const style = R"css(
:root{color-scheme:light;--pass:#1a7f37;--fail:#c62828;--damaged:#b35900;--muted:#5f6368}
body{font:14px/1.45 "DejaVu Sans",Verdana,sans-serif;margin:24px auto;max-width:1100px;padding:0 16px;color:#1f2328;background:#fff}
h1{font-size:22px;margin:0 0 4px}h2{font-size:17px;margin:0 0 8px;word-break:break-all}h3{font-size:13px;margin:10px 0 4px}
header p{margin:2px 0}.muted,small{color:var(--muted)}
.counts span{display:inline-block;margin-right:14px;font-weight:bold}
table{border-collapse:collapse}th,td{padding:3px 8px;text-align:left;vertical-align:top}
#files{width:100%;margin-top:12px}#files th{background:#eef1f4;cursor:pointer;white-space:nowrap}
#files td{border-top:1px solid #d8dee4}#files td[data-v]{text-align:right;white-space:nowrap}
#files th[aria-sort=ascending]::after{content:" \25B2"}#files th[aria-sort=descending]::after{content:" \25BC"}
.verdict .word{font-weight:bold}.why{color:var(--muted)}
.pass .word{color:var(--pass)}.fail .word{color:var(--fail)}.damaged .word,.unreadable .word{color:var(--damaged)}
#tools{margin-top:14px}#tools input{width:280px}
section.file{border-top:3px solid #d8dee4;margin-top:28px;padding-top:12px;content-visibility:auto;contain-intrinsic-size:auto 1250px}
p.verdict{font-size:16px;margin:4px 0}ul.reasons{margin:0 0 6px}
.columns{display:flex;flex-wrap:wrap;gap:24px}.readings th,.channels th{font-weight:normal;color:var(--muted)}
.events{flex:1;min-width:260px}.events ul.times{margin:0;padding-left:18px;max-height:9.5em;overflow:auto}.none{margin:0}
figure{margin:10px 0}figcaption{font-size:12px;color:var(--muted)}svg{width:100%;height:auto;display:block}
svg text{font:11px "DejaVu Sans",sans-serif;fill:#5f6368}
.grid{stroke:#e1e4e8;stroke-width:1;fill:none}.band{fill:#1a7f37;fill-opacity:.13}.key.band{background:#1a7f3722}
.ceiling{stroke:#c62828;stroke-width:1.2;stroke-dasharray:6 4;fill:none}.key.ceiling{color:#c62828}
.momentary{stroke:#8ab4f8;stroke-width:2;fill:none}.key.momentary{color:#4d7fd0}
.short-term{stroke:#0b57d0;stroke-width:1.6;fill:none}.key.short-term{color:#0b57d0}
.true-peak{stroke:#e8710a;stroke-width:1;fill:none}.key.true-peak{color:#e8710a}
.bars rect{fill:#8ab4f8}.target{stroke:#1a7f37;stroke-width:2}
@media print{body{margin:0;max-width:none;font-size:11px}#tools{display:none}
section.file{break-before:page;border:0;margin:0;padding:0;content-visibility:visible}.events ul.times{max-height:none}
#files th::after{content:""!important}a{color:inherit;text-decoration:none}}
)css";

    // Runs as soon as it is read, so it has to stand after the table it looks up. The rows are
    // copied into an array because the table's own list is live and has no sort; appendChild then
    // moves the existing rows. Cells that both carry data-v compare as numbers, so 9.5 comes
    // before 10.2, where text order would reverse them. A first click on a heading sorts upwards,
    // a second downwards.
    const char* const script = R"js(
(function(){
var table=document.getElementById('files'),body=table.tBodies[0],rows=[].slice.call(body.rows),heads=table.tHead.rows[0].cells;
var tools=document.getElementById('tools'),text=document.getElementById('filter-text'),kind=document.getElementById('filter-kind');
tools.hidden=false;
function filter(){var t=text.value.toLowerCase(),k=kind.value;
rows.forEach(function(r){r.hidden=!((!k||r.getAttribute('data-kind')===k)&&r.cells[0].textContent.toLowerCase().indexOf(t)>=0);});}
text.addEventListener('input',filter);kind.addEventListener('change',filter);
[].forEach.call(heads,function(th,i){th.tabIndex=0;function sort(){
var up=th.getAttribute('aria-sort')!=='ascending';[].forEach.call(heads,function(h){h.removeAttribute('aria-sort');});
th.setAttribute('aria-sort',up?'ascending':'descending');
rows.sort(function(a,b){var x=a.cells[i],y=b.cells[i],vx=x.getAttribute('data-v'),vy=y.getAttribute('data-v');
var c=vx!==null&&vy!==null?parseFloat(vx)-parseFloat(vy):x.textContent.localeCompare(y.textContent);return up?c:-c;});
rows.forEach(function(r){body.appendChild(r);});}
th.addEventListener('click',sort);th.addEventListener('keydown',function(e){if(e.key==='Enter')sort();});});
})();
)js";

    struct Kind
    {
        // The id goes into data-kind, the class names and the filter's option values; the label is
        // what the reader sees.
        const char* id;
        const char* label;
    };

    // The order here is the order of the counts and of the filter's options. An entry whose kind
    // matches no id would still be in the total of files but in none of the counts.
    const Kind kinds[] { { "pass", "PASS" }, { "fail", "FAIL" }, { "measured", "measured" },
                         { "damaged", "damaged" }, { "unreadable", "not readable" } };

    // Used for both the link and the section's id, so the two agree. Index 0 gives "file-1".
    juce::String anchorOf (size_t index)
    {
        return "file-" + juce::String ((int) index + 1);
    }

    // The value is escaped but the unit is not, so the unit must be free of markup characters.
    juce::String reading (double value, const char* unit)
    {
        return HtmlText::escape (ResultFormatter::reading (value, 1)) + " " + unit;
    }
}

// The header holds the delivery target as a pointer, so the target has to outlive the last write
// of the report.
HtmlReport::HtmlReport (Header headerToUse)
    : header (std::move (headerToUse))
{
}

void HtmlReport::add (const FileReport::PageEntry& entry)
{
    entries.push_back (entry);
}

// Gives false when the temporary file cannot be opened, when writing to it fails or when it cannot
// take the target's place. In the first two cases an existing report stays as it was.
bool HtmlReport::write (const juce::File& file) const
{
    juce::TemporaryFile temporary (file);

    {
        // The inner block closes the stream before the rename, since Windows does not let an open
        // file be moved.
        juce::FileOutputStream stream (temporary.getFile());

        if (! stream.openedOk())
            return false;

        writeTo (stream);
        // The stream buffers its output, so a full disk may only show at the flush; the status is
        // read after it.
        stream.flush();

        if (stream.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

void HtmlReport::writeTo (juce::OutputStream& out) const
{
    // The policy blocks every load except inline styles, inline scripts and data: images, so a
    // picture or font linked by address would not appear.
    out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        << "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
           "script-src 'unsafe-inline'; img-src data:\">"
        << "<title>Loudness report</title><style>" << style << "</style></head><body>\n"
        << headerHtml();
    writeTable (out);
    writeSections (out);
    out << "<script>" << script << "</script></body></html>\n";
}

juce::String HtmlReport::headerHtml() const
{
    juce::String html = "<header><h1>Loudness report</h1>";
    // The offset is "Z" at zero, which is dropped to leave plain "UTC"; an offset of one hour
    // reads "UTC+01:00".
    const auto offset = header.written.getUTCOffsetString (true);
    // The versions come one to a line: "a 1\nb 2\n" becomes "a 1; b 2", with the trailing
    // separator trimmed.
    html << "<p class=\"muted\">Written " << header.written.formatted ("%Y-%m-%d %H:%M:%S") << " UTC"
         << (offset == "Z" ? juce::String() : HtmlText::escape (offset)) << " by "
         << HtmlText::escape (header.versions.replace ("\n", "; ").trimCharactersAtEnd ("; ")) << "</p>";
    html << "<p>" << checkText() << "</p>";

    if (header.share.isNotEmpty())
        html << "<p>The files of " << HtmlText::escape (header.share) << " only: the other shares have pages of their own.</p>";

    // The pre element keeps the line breaks of the album text.
    if (header.album.isNotEmpty())
        html << "<pre class=\"album\">" << HtmlText::escape (header.album.trimEnd()) << "</pre>";

    return html + countsHtml() + "</header>\n";
}

juce::String HtmlReport::checkText() const
{
    const auto* delivery = header.delivery;

    // Everything below reads the target through the pointer, so this return must stay first.
    if (delivery == nullptr)
        return "Measured without a target: no verdict is given.";

    juce::String text = delivery->profileName.isNotEmpty() ? "Profile <b>" + HtmlText::escape (delivery->profileName) + "</b>: "
                                                          : juce::String ("Target: ");
    // The plus-minus sign goes through fromUTF8 because a juce::String built from a plain char
    // pointer expects ASCII.
    text << reading (delivery->targetLufs, "LUFS") << " " << juce::String::fromUTF8 ("±") << " "
         << reading (delivery->toleranceLu, "LU") << ", true peak up to " << reading (delivery->ceilingDbtp, "dBTP");

    // The optional limits are tested for presence, not for their value, so a limit of 0 is still
    // stated.
    if (delivery->maxShortTermLufs)
        text << ", short-term up to " << reading (*delivery->maxShortTermLufs, "LUFS");
    if (delivery->maxMomentaryLufs)
        text << ", momentary up to " << reading (*delivery->maxMomentaryLufs, "LUFS");
    if (delivery->minRangeLu)
        text << ", loudness range at least " << reading (*delivery->minRangeLu, "LU");
    if (delivery->maxRangeLu)
        text << ", loudness range at most " << reading (*delivery->maxRangeLu, "LU");
    if (header.profileSource.isNotEmpty())
        text << ". Source: " << HtmlText::escape (header.profileSource);

    return text + ".";
}

juce::String HtmlReport::countsHtml() const
{
    juce::String html = "<p class=\"counts\">" + juce::String ((int) entries.size()) + (entries.size() == 1 ? " file: " : " files: ");

    for (const auto& kind : kinds)
    {
        const auto count = std::count_if (entries.begin(), entries.end(),
                                          [&] (const auto& entry) { return entry.kind == kind.id; });

        // A run with a target counts its files as PASS or FAIL, one without as measured.
        const bool judged = juce::StringRef (kind.id) == juce::StringRef ("pass") || juce::StringRef (kind.id) == juce::StringRef ("fail");
        // StringRef compares the characters; comparing the char pointers themselves would compare
        // addresses.
        const bool measuredOnly = juce::StringRef (kind.id) == juce::StringRef ("measured");

        // Damaged and unreadable files are counted with or without a target. Counts of zero are
        // shown too.
        if (header.delivery != nullptr ? ! measuredOnly : ! judged)
            html << "<span class=\"verdict " << kind.id << "\"><span class=\"word\">" << (int) count << " " << kind.label
                 << "</span></span>";
    }

    html << "</p>";

    // A non-empty section marks a measured file. The test also holds for an empty list, so a
    // report without entries carries this sentence as well.
    if (std::none_of (entries.begin(), entries.end(), [] (const auto& entry) { return entry.section.isNotEmpty(); }))
        html << "<p><b>No file could be measured.</b></p>";

    return html;
}

void HtmlReport::writeTable (juce::OutputStream& out) const
{
    // The tools start hidden and the script reveals them, so a page without scripts shows no
    // controls that do nothing. The empty option value is what the filter takes as every kind.
    out << "<div id=\"tools\" hidden><label>Find a file <input id=\"filter-text\" type=\"search\"></label> "
        << "<label>Show <select id=\"filter-kind\"><option value=\"\">every file</option>";

    for (const auto& kind : kinds)
        out << "<option value=\"" << kind.id << "\">" << kind.label << "</option>";

    // There are nine headings and the name cell is written below, so an entry's cells must supply
    // the other eight in this order; sorting picks cells by the heading's position.
    out << "</select></label></div>\n<table id=\"files\"><thead><tr><th>File</th><th>Verdict</th><th>Integrated</th>"
           "<th>Range</th><th>True peak</th><th>PLR</th><th>Duration</th><th>Layout</th><th>Codec</th></tr></thead><tbody>\n";

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        const auto name = HtmlText::fileName (entry.name);
        // Only an entry with a section gets a link, as there is no anchor for the others. The
        // cells go in as finished markup, so whoever builds them has to escape their text.
        out << "<tr data-kind=\"" << entry.kind << "\"><td>"
            << (entry.section.isNotEmpty() ? "<a href=\"#" + anchorOf (i) + "\">" + name + "</a>" : name)
            << "</td>" << entry.cells << "</tr>\n";
    }

    out << "</tbody></table>\n";
}

void HtmlReport::writeSections (juce::OutputStream& out) const
{
    // The anchor uses the index in the full list, not a count of sections: if the second of three
    // files has none, the sections are "file-1" and "file-3".
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].section.isNotEmpty())
            out << "<section class=\"file\" id=\"" << anchorOf (i) << "\"><h2>" << HtmlText::fileName (entries[i].name) << "</h2>"
                << entries[i].section << "</section>\n";
}
