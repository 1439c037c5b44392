// Returns 1: the braces make a vector holding one element.
int F() { return std::vector<int>{1}.size(); }
