package main

import "fmt"

type Shape interface{ Area() float64 }

func main() {
	ch := make(chan int, 2)
	go func() { ch <- 42 }()
	fmt.Printf("%v\n", <-ch)
}
