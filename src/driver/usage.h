// The --help and --version answers, given before the engine starts.
#pragma once

namespace tarvok {

// Looks through the leading options (the arguments up to the first one that
// does not begin with "-") for --help or --version; prints the usage or the
// version for the first one found and returns true, or returns false and
// prints nothing when neither is there.
bool answer_information_option(int argc, char** argv);

}  // namespace tarvok
