# Gives the page help2man makes of zevo-measure's --help the sections a man page
# has (run on its output by cmake/Packaging.cmake):
# - no hyphenation, so field names and options stay whole;
/^\.TH /a\
.nh
# - the usage lines as the SYNOPSIS;
/^\.SH DESCRIPTION$/{
N
s/^\.SH DESCRIPTION\nusage: \(zevo\\-measure\) \(.*\)$/.SH SYNOPSIS\
.B \1\
\2\
.SH DESCRIPTION/
# and the live logger's usage line under it.
N
N
s/\.SH DESCRIPTION\n\.IP\n\(zevo\\-measure\) \(.*\)$/.br\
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
