#pragma once
// What a screen reader calls the columns of a results page's histogram frame: the frame's caption
// would name them all alike.
class TMemo;

// The bins' low edges, their high edges and the counts.
void NameHistogramColumns(TMemo *Low, TMemo *High, TMemo *Counts);
// The bins (each line a low and a high edge) and the counts.
void NameHistogramColumns(TMemo *Bins, TMemo *Counts);
