#pragma once

#include <string>
#include <vector>

namespace contentcheck {

// One thing wrong with the content.
struct Problem {
    std::string file;  // the content folder joined with the file's place in it
    std::string path;  // JSON path of the value; "" for the file as a whole
    std::string what;
    // "content/Trails/AV9.json: tapestryData.data[3].mainImage: no picture ..."
    std::string Line() const;
};

// What was read, for the summary of a clean run.
struct Totals {
    int trails = 0;
    int panels = 0;
    int graphs = 0;
    int questions = 0;
    int pictures = 0;  // distinct files
    int sounds = 0;
    int transcripts = 0;
    int codes = 0;
    int targets = 0;
    int languages = 0;  // besides English
};

struct Report {
    std::vector<Problem> problems;
    Totals totals;
};

struct Options {
    // The settings of an exhibition update are not used (the guide keeps its
    // own), so they are not asked for.
    bool settings = true;
    // Sounds and codes are decoded to see that they work; false checks only
    // that their files are there (what the guide can afford at every start).
    bool decode = true;
    // What a language lacks (strings, a trail's texts) is listed; the guide shows
    // it in English, so an exhibition update, with this false, is not held back by
    // a translation still under way.
    bool translations = true;
};

// Reads the trail texts, their graphs, the feedback questions and the settings
// in `contentDir`, with every picture, sound, code and target they name, and
// lists every problem found (in the order of the files, then of the values).
// Reads files only: safe to run off the main thread.
Report CheckContent(const std::string& contentDir, const Options& options = {});

// "3 trails (42 panels), 3 graphs, 9 questions; 94 pictures, 52 sounds, 44 transcripts, 6 codes, 8 targets"
std::string Summary(const Totals& totals);

}  // namespace contentcheck
