// Fit, write, read back, survey: the whole round an arm's objects make through the import.
#include "arm_fit_check.h"

#include "model_read_back.h"
#include "modelfile/model_output.h"
#include "primitive_robots.h"

using namespace modelfile;

std::vector<std::string> fit_problems(const std::vector<mesh::mesh_object>& objects) {
    std::vector<solid> solids;
    std::vector<fit_note> notes;
    std::vector<std::string> messages;
    // On a refusal, no model is written or read back; the fitter's own messages are returned,
    // headed by one line that says the fit was refused.
    if (!make_solids(objects, true, solids, notes, messages)) {
        messages.insert(messages.begin(), "the fit was refused");
        return messages;
    }
    // An empty list from here on means that the model loaded and the reader reported nothing, not
    // even a warning.
    model_read_back model = read_back(solids);
    std::vector<std::string> problems;
    if (!model.loaded) problems.push_back("the written model does not load");  // the reader's errors follow
    for (const check::diagnostic& x : model.found)
        problems.push_back("line " + std::to_string(x.line) + (x.error ? ": error: " : ": warning: ") + x.text);
    return problems;
}

std::vector<std::string> block_fit_problems(const random_arm_block& block) {
    std::vector<std::string> problems;
    std::vector<std::vector<primitive_shape>> arms = block.arms();
    // Arm k of the block is numbered block.first + k, so the messages name the same arm however
    // the block was cut.
    for (std::size_t k = 0; k < arms.size(); ++k)
        for (const std::string& problem : fit_problems(objects_of(arms[k])))
            problems.push_back("arm " + std::to_string(block.first + static_cast<int>(k)) + ": " + problem);
    return problems;
}
