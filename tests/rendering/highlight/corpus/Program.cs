using System;
namespace Demo {
    public record Person(string Name, int Age);
    public static class Program {
        public static void Main() {
            var p = new Person("Ada", 36);
            Console.WriteLine($"{p.Name} is {p.Age}");
        }
    }
}
