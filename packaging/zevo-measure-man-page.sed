# Gives the page help2man makes of zevo-measure's --help the sections a man page
# has (run on its output by cmake/Packaging.cmake):
# - no hyphenation, so field names and options stay whole;
/^\.TH /a\
.nh
# - the usage line as the SYNOPSIS;
/^\.SH DESCRIPTION$/{
N
s/^\.SH DESCRIPTION\nusage: \(zevo\\-measure\) \(.*\)$/.SH SYNOPSIS\
.B \1\
\2\
.SH DESCRIPTION/
}
# - the exit statuses in a section of their own.
/^Exit status: /{
s/^Exit status: /.SH "EXIT STATUS"\
/
n
/^\.IP$/d
}
