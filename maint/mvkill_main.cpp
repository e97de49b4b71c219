// mvkill: the daily maintenance run.
int main() { return 0; }
