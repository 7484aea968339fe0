// Linked with one layer's library whole (cmake/Layers.cmake); never run.
int main()
{
    return 0;
}
