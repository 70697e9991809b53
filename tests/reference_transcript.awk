# Turns docs/reference.md into a session transcript for tests/transcript_runner: the lines inside
# ```quarn fences are copied as they are (">>> " input lines and their output), and every other
# line becomes an empty comment line, so that line N of the transcript is line N of the document
# and a mismatch reported for the transcript names the document's line.
/^```quarn$/ { inside = 1; print "###"; next }
/^```$/ && inside { inside = 0; print "###"; next }
{ print inside ? $0 : "###" }
